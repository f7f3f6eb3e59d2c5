/*
 * Turns an RGB picture into PNG bytes in memory, and writes bytes to a path unless a file that is
 * no preview stands there. encodePng puts the preview mark into what it returns and
 * writeFileSafely looks for it in the file to be replaced, so a later run recognises earlier
 * output.
 */
#include "view/png_file.h"

#include "core/failure.h"
#include "io/safe_output_file.h"
#include "view/preview_mark.h"

#include <png.h>
#include <utility>

namespace kavrilo {

// The start kept of a replaced file must reach past the mark, or hasPreviewMark would miss it.
static_assert(SafeOutputFile::START_BYTES >= PREVIEW_MARK_END);

std::vector<std::uint8_t> encodePng(const RgbPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = PNG_FORMAT_RGB;
    // Counted in samples, 3 for each pixel: a row 256 pixels wide takes 768, with no padding
    // between rows.
    const auto rowStride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));

    // The first call only measures; the second fills the buffer it asked for.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.samples.data(), rowStride, nullptr) != 0) {
        std::vector<std::uint8_t> bytes(size);
        if (png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.samples.data(), rowStride, nullptr) != 0) {
            // The second call leaves in size the number of bytes it wrote.
            bytes.resize(size);
            return withPreviewMark(std::move(bytes));
        }
    }
    const std::string reason = image.message;
    png_image_free(&image);
    fail(Message::ViewPngEncodingFailed, {}, reason);
}

void writeFileSafely(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(path);
    if (!output) {
        fail(Message::ViewCannotWrite, path);
    }
    // An earlier preview may be replaced, and an empty file, which holds nothing to lose.
    const std::span<const std::uint8_t> replaced = output->replacedStart();
    if (!replaced.empty() && !hasPreviewMark(replaced)) {
        fail(Message::ViewOutputNotPreview, path);
    }
    if (!output->commit(bytes)) {
        fail(Message::ViewCannotWrite, path);
    }
}

}  // namespace kavrilo
