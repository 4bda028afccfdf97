/*
 * Steps through the fixed zoom table in either direction and screens a scaling factor, keeping no
 * state between calls.
 */
#include "core/zoom_steps.h"

#include <cmath>
#include <iterator>

namespace qingribu {
namespace {
// Without this slack, a current value a rounding error below 1.1 would get 1.1 back as its next
// larger step.
constexpr double kSame = 1e-6;
}

double next_zoom_step(double current, int direction) {
  if (direction == 0 || !std::isfinite(current)) return 1.0;
  if (direction > 0) {
    for (double step : kZoomSteps)
      if (step > current + kSame) return step;
    return current;
  }
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
    if (*it < current - kSame) return *it;
  return current;
}

double usable_text_scale(double factor) {
  if (!std::isfinite(factor) || factor < 0.5 || factor > 3.0) return 1.0;
  return factor;
}

}  // namespace qingribu
