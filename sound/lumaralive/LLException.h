#pragma once
// The exception the score clients raise for a caller's mistake, before anything is sent.

#include <stdexcept>
#include <string>

class LLException : public std::runtime_error {
public:
    LLException(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::string reason() const { return what(); }

private:
    std::string name_;
};
