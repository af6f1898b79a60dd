// class_a/prst_generic/CPrstBatch.h
#pragma once
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace qel {

/// Owns the objects of one select batch (a list of new objects the caller must delete) and
/// deletes them when it goes.
template <class T> class CPrstBatch {
public:
    CPrstBatch() = default;
    explicit CPrstBatch(std::unique_ptr<std::deque<T*>> list) { take(std::move(list)); }

    /// Drops the objects held and takes those of the list.
    void take(std::unique_ptr<std::deque<T*>> list) {
        _objects.clear();
        if (list == nullptr)
            return;
        for (T* object : *list)
            _objects.emplace_back(object);
    }
    bool empty() const { return _objects.empty(); }
    size_t size() const { return _objects.size(); }
    T& operator[](size_t i) const { return *_objects[i]; }
    T* front() const { return _objects.empty() ? nullptr : _objects.front().get(); }
    auto begin() const { return _objects.begin(); }
    auto end() const { return _objects.end(); }
    /// Hands the i-th object over to the caller.
    T* release(size_t i) { return _objects[i].release(); }

private:
    std::vector<std::unique_ptr<T>> _objects;
};

} // namespace qel
