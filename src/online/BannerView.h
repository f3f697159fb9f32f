// Puts the banner's picture bytes into the main window's picture box and shows the box.
#pragma once

#include <string>

class QLabel;

// Animated when the format animates (GIF), scaled to fit the box; bytes that are no picture
// leave the box shown but empty.
void showBannerPicture(QLabel* box, const std::string& bytes);
