// The edge rule of the eye's blurs: a picture reflected at its edges, the end pixel repeated (as
// scipy's "reflect"), however short the line.
#pragma once

namespace kavrilo {

// Point i of a line of `size` points, reflected at its ends, for any i.
constexpr int reflected(int i, int size)
{
    const int period = 2 * size;
    const int at = ((i % period) + period) % period;
    return at < size ? at : period - 1 - at;
}

}  // namespace kavrilo
