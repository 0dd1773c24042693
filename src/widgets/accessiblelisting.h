#pragma once

class QWidget;

// What a screen reader lists of the windows: each window with the role of a window, and not the
// widgets the seller never sees (the hidden version field, the wall's notice while there is no
// wall), which a screen reader would otherwise read out as if they were on screen.
namespace AccessibleListing {
// Leaves widget out of its window's or group box's children for assistive technology. Call it
// before the widget is first shown.
void unlist(QWidget *widget);
// Gives every window of the program and its group boxes the listing above. Called once, before
// the first window exists.
void install();
} // namespace AccessibleListing
