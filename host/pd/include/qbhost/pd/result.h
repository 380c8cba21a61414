// Results of the PDF document layer: a value or an error that names the file and what failed.
// Every fallible call of qbhost::pd answers a Result (or a Status); nothing in this library
// throws to its callers. The host tables turn an error into a host exception with its text.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace qbhost::pd {

// What kind of failure an Error is; the host maps each kind to an error code of its own.
enum class ErrorKind {
    FileNotFound,     // the file does not exist
    FileUnreadable,   // it exists but cannot be read (permissions, a folder, ...)
    Damaged,          // not a PDF, or damaged beyond repair
    Encrypted,        // needs a user password to open
    NoSuchPage,       // a page index the document does not have
    PageUnread,       // a page whose text is left unread: its drawing goes beyond the page budget
    OutOfMemory,      // an allocation failed while the work was done; the files are as they were
    BadOutline,       // the bookmark tree cannot be read at all
    BadDestination,   // a bookmark's destination does not name a page of the document
    NoPages,          // saving a document that has no pages
    WriteFailed,      // the output file could not be written
    SavedUnsynced,    // the output file was saved, but its folder's entry may not be on the disk
    InvalidArgument,  // a call that makes no sense (for example inserting a document into itself)
    BeyondBound,      // the work asked for goes beyond a bound of the reader (reader_budgets.h)
};

struct Error {
    ErrorKind kind;
    std::string message;  // "<file>: <what failed>", ready to be shown to a user
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Only when !ok().
    const Error& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

  private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(!ok());
        return *error_;
    }

  private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace qbhost::pd
