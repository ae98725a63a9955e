#pragma once
// Mouse, wheel, keyboard and text input for windowed tests, pushed into the event queue of the SDL the
// platform library already loaded, so the window reads them as it reads a user's. Positions are
// window pixels. Header-only: test programs of several folders use it.

#include "Geometry.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace synthetic {

// SDL's answer: 1 when the event was queued.
inline int pushEvent(SDL_Event& event)
{
    static auto push = reinterpret_cast<int (*)(SDL_Event*)>(dlsym(RTLD_DEFAULT, "SDL_PushEvent"));
    return push ? push(&event) : -1;
}

inline void pushButton(Uint32 type, Uint8 button, Point at)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.clicks = 1;
    event.button.x = static_cast<int>(at.x);
    event.button.y = static_cast<int>(at.y);
    ASSERT_EQ(pushEvent(event), 1);
}

// A move with the buttons of `buttons` (an SDL button mask) held.
inline void pushMotion(Point at, Uint32 buttons = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = static_cast<int>(at.x);
    event.motion.y = static_cast<int>(at.y);
    event.motion.state = buttons;
    ASSERT_EQ(pushEvent(event), 1);
}

inline void pushWheel(int notches, Point at)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.mouseX = static_cast<int>(at.x);
    event.wheel.mouseY = static_cast<int>(at.y);
    ASSERT_EQ(pushEvent(event), 1);
}

// A left click: press and release at one place.
inline void click(Point at)
{
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, at);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, at);
}

// A left-button drag in one move.
inline void drag(Point from, Point to)
{
    pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, from);
    pushMotion(to, SDL_BUTTON_LMASK);
    pushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, to);
}

// Typed text, as an input method hands it over.
inline void type(const std::string& text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    ASSERT_LT(text.size(), sizeof event.text.text);
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text.c_str());
    ASSERT_EQ(pushEvent(event), 1);
}

// A key pressed, as the keyboard sends it.
inline void pressKey(SDL_Keycode key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    ASSERT_EQ(pushEvent(event), 1);
}

} // namespace synthetic
