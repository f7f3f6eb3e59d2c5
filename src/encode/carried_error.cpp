/*
 * Gathers the cells that take a share of a pixel's error, then adds the error to them in
 * proportion to their weights.
 */
#include "encode/carried_error.h"

namespace kavrilo {

void ErrorShares::add(CarriedErrorRow& row, int x, float weight)
{
    if (x >= 0 && x < outWidth_) {
        // Keeps a pointer into the row, which must stay in place until spread has run.
        shares_[count_++] = {&row[static_cast<std::size_t>(x)], weight};
    }
}

void ErrorShares::addNextLine(CarriedErrorRow& next, bool lastLine, int x, int ahead, const std::array<float, 3>& weights)
{
    if (!lastLine) {
        add(next, x - ahead, weights[0]);
        add(next, x, weights[1]);
        add(next, x + ahead, weights[2]);
    }
}

void ErrorShares::spread(const FloatColour& error) const
{
    float total = 0;
    for (std::size_t s = 0; s < count_; ++s) {
        total += shares_[s].weight;
    }
    for (std::size_t s = 0; s < count_; ++s) {
        // Dividing by the weights actually gathered passes on the whole error at an edge: if 3 of
        // 3, 5, 1 falls outside, the rest take 5/6 and 1/6.
        const float part = shares_[s].weight / total;
        shares_[s].cell->red += error.red * part;
        shares_[s].cell->green += error.green * part;
        shares_[s].cell->blue += error.blue * part;
    }
}

}  // namespace kavrilo
