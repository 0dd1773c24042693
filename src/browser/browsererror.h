#pragma once

#include <stdexcept>

// The browser adapter's one failure: an address it refuses to navigate to (not http, https or about:blank).
class BrowserError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
