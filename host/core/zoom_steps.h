// The window's zoom: the desktop's text-scaling factor times the user's own step (Ctrl+plus,
// Ctrl+minus, Ctrl+0). Free of GTK so the arithmetic is tested on its own.
#pragma once

namespace qingribu {

// The user's steps, smallest to largest; 1.0 is the page's own size.
inline constexpr double kZoomSteps[] = {0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

// The next step from `current` in `direction` (+1 larger, -1 smaller, 0 back to 1.0). A value
// between steps moves to the nearest step on that side; the ends stay where they are.
double next_zoom_step(double current, int direction);

// A text-scaling factor as the desktop stores it, made safe to zoom by: a value that is not a
// finite number in [0.5, 3.0] (the range the desktop's own settings offer) becomes 1.0.
double usable_text_scale(double factor);

}  // namespace qingribu
