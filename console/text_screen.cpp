#include "console/text_screen.hpp"
