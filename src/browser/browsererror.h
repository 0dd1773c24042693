#pragma once

#include <stdexcept>

// Every failure of the browser adapter: no document, a link index out of range, a refused address.
class BrowserError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
