#include "resample/scale_plan.h"

#include "app/fatal.h"

namespace {

void planOneToOne(const BmpImage& image, ScalePlan& plan)
{
    plan.outWidth = static_cast<std::uint16_t>(image.sizeX >= LINE_BYTES ? LINE_BYTES : image.sizeX);
    plan.usedWidth = plan.outWidth;
    plan.outLines = static_cast<std::uint16_t>(image.sizeY >= SCREEN_LINES ? SCREEN_LINES : image.sizeY);
}

void planFullScreen(const BmpImage& image, ScalePlan& plan)
{
    plan.srcStepX = image.sizeX;
    plan.dstStepX = LINE_BYTES;
    plan.srcStepY = image.sizeY;
    plan.dstStepY = SCREEN_LINES;
    plan.usedWidth = image.sizeX;
    plan.outWidth = LINE_BYTES;
    plan.outLines = SCREEN_LINES;
}

// Both branches make the vertical scale aspectX / aspectY times the horizontal one. With the
// sizes limited to 16383 and the aspect numbers to 9, every product fits in 32 bits.
void planAspectKept(const Settings& settings, const BmpImage& image, ScalePlan& plan)
{
    const std::uint32_t widthFillingHeight = LINE_BYTES * image.sizeY * settings.aspectX;   // A
    const std::uint32_t heightFillingWidth = image.sizeX * SCREEN_LINES * settings.aspectY;  // B
    plan.usedWidth = image.sizeX;
    if (widthFillingHeight < heightFillingWidth) {
        plan.srcStepX = image.sizeX;
        plan.dstStepX = LINE_BYTES;
        plan.dstStepY = LINE_BYTES * settings.aspectX;
        plan.srcStepY = settings.aspectY * image.sizeX;
        plan.outWidth = LINE_BYTES;
        plan.outLines =
            static_cast<std::uint16_t>((image.sizeY * plan.dstStepY + plan.srcStepY - 1) / plan.srcStepY);
    } else {
        plan.dstStepX = SCREEN_LINES * settings.aspectY;
        plan.srcStepX = image.sizeY * settings.aspectX;
        plan.srcStepY = image.sizeY;
        plan.dstStepY = SCREEN_LINES;
        plan.outLines = SCREEN_LINES;
        plan.outWidth =
            static_cast<std::uint16_t>((image.sizeX * plan.dstStepX + plan.srcStepX - 1) / plan.srcStepX);
    }
}

}  // namespace

ScalePlan planScaling(const Settings& settings, const BmpImage& image)
{
    ScalePlan plan;
    switch (settings.mode) {
    case 1: planOneToOne(image, plan); break;
    case 2: planFullScreen(image, plan); break;
    case 3: planAspectKept(settings, image, plan); break;
    default: fatal(Message::Unreachable);
    }
    plan.readBytes = paddedRowBytes(plan.usedWidth, image.bitCount);
    if (plan.readBytes > image.maxReadBytes) {
        fatal(Message::TooLargeSizeX);
    }
    return plan;
}
