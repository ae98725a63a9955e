#pragma once
// An exception with a name as well as a reason, for the few places that raise one a caller can
// tell apart by name.

#include <stdexcept>
#include <string>

class NamedException : public std::runtime_error {
public:
    NamedException(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::string reason() const { return what(); }

private:
    std::string name_;
};
