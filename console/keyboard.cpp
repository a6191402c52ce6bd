#include "console/keyboard.hpp"
