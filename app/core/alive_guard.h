#pragma once

#include <memory>

// Work that waits (co_await) can resume after its owner has been disposed or destroyed.
// The owner keeps an AliveGuard; the work takes a token before it waits and asks it after
// every wait before it touches the owner again.
class AliveGuard {
public:
    class Token {
    public:
        bool alive() const { return !_flag.expired(); }

    private:
        friend class AliveGuard;
        explicit Token(std::weak_ptr<const bool> flag) : _flag(std::move(flag)) {}
        std::weak_ptr<const bool> _flag;
    };

    AliveGuard() = default;
    // Not copied with its owner: a copy is a new owner with tokens of its own.
    AliveGuard(const AliveGuard&) : AliveGuard() {}
    AliveGuard& operator=(const AliveGuard&) { return *this; }

    Token token() const { return Token(_flag); }
    // The owner is finished before it is destroyed (disposed): tokens report it gone.
    void release() { _flag.reset(); }

private:
    std::shared_ptr<const bool> _flag = std::make_shared<const bool>(true);
};
