// Files may grow to a few bytes only while one of these lives: a write fails part-way, as on a
// full disk (the signal such a write raises is ignored meanwhile).
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace orvex::testing {

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &was_) == 0;
        struct rlimit small = was_;
        small.rlim_cur = bytes;
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &was_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    //! False when the limit could not be set (the test then proves nothing).
    bool ok() const { return ok_; }

  private:
    struct rlimit was_ {};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace orvex::testing
