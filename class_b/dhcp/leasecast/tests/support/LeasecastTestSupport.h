// class_b/dhcp/leasecast/tests/support/LeasecastTestSupport.h
#pragma once
#include "class_a/ace_ext/tests/support/TaskTestSupport.h"
#include "class_a/standard/CStringMap.h"
#include "class_a/standard/tests/support/TemporaryFolder.h"
#include "class_a/standard/tests/support/Eventually.h"
#include "class_b/dhcp/dhcp_database/CReplicatePeerInfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qel {

class CMasterController;
class CPublisherTask;
} // namespace qel

namespace leasecast::test {

/// A controller whose storage path is a fresh temporary folder holding "sync".
struct StorageFixture {
    StorageFixture() {
        controller.config()->set("system.storage.path", folder.path());
        std::filesystem::create_directory(folder.path("sync"));
    }
    std::string sync() const { return folder.path("sync"); }
    std::string peerFolder(const std::string& logdir) const { return sync() + "/" + logdir; }

    /// The names in a folder, sorted.
    static std::vector<std::string> names(const std::string& dir) {
        std::vector<std::string> out;
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator(dir, ignored))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static unsigned mode(const std::string& path) {
        struct stat s {};
        ::stat(path.c_str(), &s);
        return s.st_mode & 07777;
    }
    /// Polls the condition; false when it did not hold within the limit.
    static bool eventually(const std::function<bool()>& done,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(120000)) {
        return qel::test::eventually(limit, done);
    }
    /// How often a text was logged.
    size_t logged(const std::string& text) const {
        const auto texts = controller.log.texts();
        return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
    }

    qel::test::TemporaryFolder folder{"leasecast"};
    mutable qel::test::TaskController controller;
};

/// A publisher maker that runs none: the peer is served by its files only.
inline int noPublisher(qel::CMasterController*, const std::string&, const qel::CReplicatePeerInfo&,
                       std::unique_ptr<qel::CPublisherTask>&) {
    return 0;
}

/// A peer from its text form.
inline qel::CReplicatePeerInfo peer(const std::string& text) {
    qel::CStringMap map;
    map.assign(text);
    return qel::CReplicatePeerInfo(map);
}

} // namespace leasecast::test
