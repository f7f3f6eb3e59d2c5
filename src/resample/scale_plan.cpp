#include "resample/scale_plan.h"

#include "core/failure.h"

namespace kavrilo {

namespace {

void planOneToOne(const Fitting& fitting, const Picture& picture, ScalePlan& plan)
{
    plan.outWidth = static_cast<std::uint16_t>(picture.sizeX >= fitting.width ? fitting.width : picture.sizeX);
    plan.usedWidth = plan.outWidth;
    plan.outLines = static_cast<std::uint16_t>(picture.sizeY >= fitting.lines ? fitting.lines : picture.sizeY);
}

void planFullScreen(const Fitting& fitting, const Picture& picture, ScalePlan& plan)
{
    plan.srcStepX = picture.sizeX;
    plan.dstStepX = fitting.width;
    plan.srcStepY = picture.sizeY;
    plan.dstStepY = fitting.lines;
    plan.usedWidth = picture.sizeX;
    plan.outWidth = fitting.width;
    plan.outLines = fitting.lines;
}

// Both branches make the vertical scale aspectX / aspectY times the horizontal one, counted in
// 256-wide pixels of one field's lines: which side the picture fills depends on the glass, not on
// the pixels. With the
// sizes limited to 16383 and the aspect numbers to 9, every product fits in 32 bits.
void planAspectKept(const Fitting& fitting, const Picture& picture, ScalePlan& plan)
{
    const std::uint32_t pixelsPerNarrowPixel = fitting.width / LINE_BYTES;
    const std::uint32_t widthFillingHeight = LINE_BYTES * picture.sizeY * fitting.aspectX * fitting.fields;  // A
    const std::uint32_t heightFillingWidth = picture.sizeX * fitting.lines * fitting.aspectY;  // B
    plan.usedWidth = picture.sizeX;
    if (widthFillingHeight < heightFillingWidth) {
        plan.srcStepX = picture.sizeX;
        plan.dstStepX = fitting.width;
        plan.dstStepY = LINE_BYTES * fitting.aspectX * fitting.fields;
        plan.srcStepY = fitting.aspectY * picture.sizeX;
        plan.outWidth = fitting.width;
        plan.outLines =
            static_cast<std::uint16_t>((picture.sizeY * plan.dstStepY + plan.srcStepY - 1) / plan.srcStepY);
    } else {
        plan.dstStepX = fitting.lines * fitting.aspectY * pixelsPerNarrowPixel;
        plan.srcStepX = picture.sizeY * fitting.aspectX * fitting.fields;
        plan.srcStepY = picture.sizeY;
        plan.dstStepY = fitting.lines;
        plan.outLines = fitting.lines;
        plan.outWidth =
            static_cast<std::uint16_t>((picture.sizeX * plan.dstStepX + plan.srcStepX - 1) / plan.srcStepX);
    }
}

}  // namespace

ScalePlan planScaling(const Fitting& fitting, const Picture& picture)
{
    ScalePlan plan;
    switch (fitting.mode) {
    case 1: planOneToOne(fitting, picture, plan); break;
    case 2: planFullScreen(fitting, picture, plan); break;
    case 3: planAspectKept(fitting, picture, plan); break;
    default: fail(Message::Unreachable);
    }
    plan.readBytes = paddedRowBytes(plan.usedWidth, bitsPerPixel(picture.rowForm));
    return plan;
}

}  // namespace kavrilo
