// class_a/oodb_persistence/CIQuery.h
#pragma once
#include "class_a/oodb_persistence/PrstModes.h"

#include <cstdint>
#include <string>

namespace qel {

class CPrstSelectArgs;

/// A select fetched page by page. The persistent object templates run the paging: a first
/// page starts with onStart, selects with whereText and arguments (mode, limit, page size),
/// then tells setPosition, or onNoRows and afterNoRows for no rows, marks the query started and
/// tops the page up while wantMore; a next page continues the select (restarting with a first
/// page when it comes back empty and restartWhenExhausted). Kind, text and total are the
/// implementation's.
class CIQuery {
public:
    CIQuery(int32_t kind, const std::string& text) : _kind(kind), _text(text) {}
    CIQuery(const CIQuery&) = default;
    CIQuery& operator=(const CIQuery&) = default;
    virtual ~CIQuery();

    virtual bool restartWhenExhausted() = 0;
    virtual std::string whereText() = 0;
    virtual CPrstSelectArgs arguments() = 0;
    /// After every page with rows: its row count and the primary key of its last object.
    virtual void setPosition(int32_t rows, int32_t lastKey) = 0;
    virtual void onNoRows() = 0;
    virtual void afterNoRows() = 0;
    /// Asked after the first page with the rows so far; true tops the page up.
    virtual bool wantMore(int32_t rows) = 0;
    virtual void onStart() = 0;

    int32_t kind() const { return _kind; }
    const std::string& text() const { return _text; }
    int32_t mode() const { return _mode; }
    void setMode(int32_t mode) { _mode = mode; }
    int32_t limit() const { return _limit; }
    void setLimit(int32_t limit) { _limit = limit; }
    int32_t pageSize() const { return _pageSize; }
    void setPageSize(int32_t size) { _pageSize = size; }
    bool isStarted() const { return _started; }
    void setStarted() { _started = true; }
    void clearStarted() { _started = false; }
    uint64_t total() const { return _total; }
    void resetTotal() { _total = 0; }
    void addToTotal(uint64_t count) { _total += count; }

private:
    int32_t _kind;
    std::string _text;
    int32_t _mode = kPrstDBMode;
    int32_t _limit = 0;
    int32_t _pageSize = 0;
    bool _started = false;
    uint64_t _total = 0;
};

} // namespace qel
