// Storage of a fixed number of words that all start at 0.
//
// calloc'ed: the system hands a large block over as zero pages, so a computer's memory costs no
// filling at construction and no pages until written.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

template <typename Word>
class ZeroedWords {
  public:
    explicit ZeroedWords(std::size_t count)
        : words_(static_cast<Word*>(std::calloc(count > 0 ? count : 1, sizeof(Word)))), count_(count) {
        if (!words_) throw std::bad_alloc();
    }

    Word* data() { return words_.get(); }
    const Word* data() const { return words_.get(); }
    std::size_t size() const { return count_; }
    Word& operator[](std::size_t i) { return words_[i]; }
    const Word& operator[](std::size_t i) const { return words_[i]; }

  private:
    struct Free {
        void operator()(Word* words) const { std::free(words); }
    };
    std::unique_ptr<Word[], Free> words_;
    std::size_t count_;
};
