#pragma once
// A constraint declared in a layout file, so a screen can read and change its constant (there is
// no constraint solver: the layout file's frames place the views).

#include "LMObject.h"

#include <string>

class LayoutConstraint : public LMObject {
public:
    static LMRef<LayoutConstraint> constraint(const std::string& identifier, double constant)
    {
        auto made = LMRef<LayoutConstraint>::adopt(new LayoutConstraint);
        made->identifier_ = identifier;
        made->constant_ = constant;
        return made;
    }

    const std::string& identifier() const { return identifier_; }
    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }

protected:
    LayoutConstraint() = default;

private:
    std::string identifier_;
    double constant_ = 0;
};
