#pragma once
// The framework is built with hidden symbols; only what a host or the tests use is exported.

#define QV_EXPORT __attribute__((visibility("default")))
