// GIF pictures, read with giflib: the first frame laid over the logical screen, as browsers show a
// GIF that they do not animate. The pixels the frame leaves uncovered and its transparent ones
// are black; its colour table is its own (local) or the file's (global), and indexes past the
// table are black. A first frame that reaches past the logical screen widens it, as browsers do.
//
// The rows are palette indexes, the frame's table with black at the transparent index, and
// uncovered pixels take a black index (the transparent one, one past the table, or a black entry).
// A full table without black leaves none: then the rows are red-green-blue, read through it.
// For the second reading that --transparent makes, white takes black's place in all of this.
#pragma once

#include "io/byte_source.h"
#include "picture/frame_area.h"
#include "picture/opacity.h"
#include "picture/picture_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct GifFileType;

namespace kavrilo {

// What giflib's read callback reads from: the file, and how far it has come.
struct GifStream {
    ByteSource& input;
    std::uint64_t offset = 0;
};

struct GifFileCloser {
    void operator()(GifFileType* gif) const;
};

// giflib's read callback, from the GifStream that the file's UserData points to.
int readGif(GifFileType* gif, unsigned char* bytes, int length);

// The message of a giflib error: an allocation it could not make, or a damaged file.
Message failureOf(int error);

// What the graphic control block before a frame says of it.
struct FrameControl {
    int transparentIndex = -1;  // none
    int disposal = 0;           // what becomes of it before the next frame (gif_animation.h)
};

// Reads the blocks before the next frame, of which only the graphic control block matters, and
// the frame's header; none when the file ends first.
std::optional<FrameControl> readToNextFrame(GifFileType* gif);

// The rows of an interlaced frame come in four passes: from row 0 every 8th, from row 4 every
// 8th, from row 2 every 4th, from row 1 every 2nd.
struct InterlacePass {
    std::uint32_t firstRow;
    std::uint32_t rowStep;
};
inline constexpr std::array<InterlacePass, 4> INTERLACE_PASSES{{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};

// Streams the rows of the frame, each decoded once, in a few rows of memory; an interlaced
// frame, whose rows come in four passes, is handed out in runs. Nothing after the first frame is
// read. A damaged or truncated file ends the run with "File read error.", and so does a first
// frame whose data does not reach its end, found before any row is read, however few rows the
// conversion uses; an allocation that giflib cannot make ends it with "Not enough memory.".
class GifReader : public PictureReader {
public:
    // Reads the logical screen, the blocks before the first frame and the frame's header, tests
    // the sizes, and walks the frame's data to its end.
    explicit GifReader(ByteSource& input, Backdrop backdrop = Backdrop::Black);

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    void check(int result) const;
    void readFirstFrameHeader();
    void choosePalette(int transparentIndex);
    // The first `pixels` pixels of picture row y, in the row form; row y of the frame, when it
    // holds one, has been read last.
    std::span<const std::uint8_t> pictureRow(std::uint32_t y, std::uint32_t pixels);

    GifStream stream_;
    Backdrop backdrop_;
    std::unique_ptr<GifFileType, GifFileCloser> gif_;
    Picture picture_;
    FrameArea frame_;
    bool interlaced_ = false;
    std::uint8_t blackIndex_ = 0;              // indexed rows
    std::vector<std::uint8_t> frameRow_;       // one row of the frame's indexes
    std::vector<std::uint8_t> frameColours_;   // that row read through the table, for RGB rows
    std::vector<std::uint8_t> row_;            // one row of the picture
    std::uint32_t usedPixels_ = 0;
    std::uint32_t nextFrameRow_ = 0;
};

}  // namespace kavrilo
