#pragma once
// How a layout file's attributes set up a view: one table of attribute names, each entry for the
// class it applies to (a name like "text" has an entry for labels and one for text inputs).
// Internal to the layout loader.

#include "View.h"
#include "foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include <string>

// Applies `key` = `value` to `view`. False with the reason in `error` when the key is unknown,
// does not apply to the view's class, has a malformed value or names an image the bundle lacks.
bool applyLayoutAttribute(View& view, const std::string& key, const nlohmann::json& value, const Bundle& bundle,
                          std::string& error);

// The control event of a name such as "touchUpInside"; false for an unknown name.
bool controlEventNamed(const std::string& name, uint64_t& event);
