#include "LayoutTextCheck.h"

#include "LayoutFile.h"

#include <nlohmann/json.hpp>

#include <vector>

using json = nlohmann::json;

namespace {

// Counts as the parser reads, and stops it at the first bound passed. The parser does not recurse,
// so a file nested far deeper than the bound is stopped as cheaply.
class LayoutTextCounter final : public nlohmann::json_sax<json> {
public:
    const std::string& problem() const { return problem_; }

    bool null() override { return value(); }
    bool boolean(bool) override { return value(); }
    bool number_integer(number_integer_t) override { return value(); }
    bool number_unsigned(number_unsigned_t) override { return value(); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t& text) override { return fitsString(text) && value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override
    {
        const bool view = (inObject() && key_ == "view") || (!open_.empty() && open_.back() == Container::Subviews);
        if (view && ++views_ > LayoutFile::kMaxViews)
            return refuse("holds more than " + std::to_string(LayoutFile::kMaxViews) + " views");
        return open(Container::Object);
    }
    bool key(string_t& name) override
    {
        if (!fitsString(name))
            return false;
        key_ = name;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        return open(inObject() && key_ == "subviews" ? Container::Subviews : Container::Array);
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        return refuse("malformed JSON at byte " + std::to_string(position));
    }

private:
    // An array under "subviews" holds views; an object under "view" is one too. Counting by these
    // names, as the builder reads them, keeps the count an upper bound wherever they appear.
    enum class Container { Object, Array, Subviews };

    bool inObject() const { return !open_.empty() && open_.back() == Container::Object; }
    bool value()
    {
        if (++values_ > LayoutFile::kMaxValues)
            return refuse("holds more than " + std::to_string(LayoutFile::kMaxValues) + " values");
        return true;
    }
    bool fitsString(const string_t& text)
    {
        if (text.size() > LayoutFile::kMaxStringBytes)
            return refuse("holds a text or name longer than " + std::to_string(LayoutFile::kMaxStringBytes) + " bytes");
        return true;
    }
    bool open(Container container)
    {
        if (open_.size() == LayoutFile::kMaxDepth)
            return refuse("nests deeper than " + std::to_string(LayoutFile::kMaxDepth) + " levels");
        open_.push_back(container);
        return value();
    }
    bool close()
    {
        open_.pop_back();
        return true;
    }
    bool refuse(std::string reason)
    {
        problem_ = std::move(reason);
        return false;
    }

    std::vector<Container> open_;
    std::string key_;
    size_t values_ = 0;
    size_t views_ = 0;
    std::string problem_;
};

} // namespace

std::string layoutTextProblem(const std::string& text)
{
    LayoutTextCounter counter;
    json::sax_parse(text, &counter);
    return counter.problem();
}
