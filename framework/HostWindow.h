#pragma once
// The host's screen the framework presents its own screens and sheets on.

class ViewController;

// The root view controller of the host's key window; null when there is none.
ViewController* hostRootViewController();
