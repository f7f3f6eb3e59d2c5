/*
 * Serves a canvas in memory as picture rows, blending each with the backdrop on request.
 */
#include "picture/canvas_reader.h"

namespace kavrilo {

CanvasReader::CanvasReader(std::span<const std::uint8_t> redGreenBlueAlpha, std::uint32_t width, std::uint32_t height,
                           Backdrop backdrop)
    : canvas_(redGreenBlueAlpha), backdrop_(backdrop)
{
    picture_.sizeX = width;
    picture_.sizeY = height;
    picture_.rowForm = RowForm::RedGreenBlue;
}

void CanvasReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    // Canvas rows follow each other without padding, and prepareRows must already have set
    // pixelsRead_.
    layOnto(backdrop_, canvas_.data() + std::size_t{r} * picture_.sizeX * 4, pixelsRead_, rowBuffer.data());
}

}  // namespace kavrilo
