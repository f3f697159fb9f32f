// A small information box whose text can be selected and copied, for texts the user has to
// carry elsewhere by hand, such as an address no browser could be started for.
#pragma once

#include <string>

// text is GBK; the box is modal over the active window and returns when it is closed.
void showSelectableMessage(const std::string& text);
