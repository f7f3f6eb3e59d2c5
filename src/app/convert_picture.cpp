#include "app/convert_picture.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/fatal.h"
#include "bmp/block_read_source.h"
#include "bmp/read_bmp_header.h"
#include "bsave/bsave_header.h"
#include "bsave/safe_output_file.h"
#include "jpeg/jpeg_rows.h"
#include "png/png_rows.h"

#include <cstdio>

namespace {

void convertFile(const Settings& settings)
{
    FileSource input(settings.inputName);
    const PreparedPicture picture = preparePicture(settings, input);
    if (input.isSameFileAs(settings.outputName)) {
        fatal(Message::OutputIsInput);
    }
    SafeOutputFile output(settings.outputName);
    convertPicture(settings, picture, input, output);
    output.commit();
}

}  // namespace

PreparedPicture preparePicture(const Settings& settings, ByteSource& input)
{
    PreparedPicture picture;
    picture.format = detectPictureFormat(input);
    switch (picture.format) {
    case PictureFormat::Bmp: picture.image = readBmpHeader(input); break;
    case PictureFormat::Png: picture.image = readPngHeader(input); break;
    case PictureFormat::Jpeg: picture.image = readJpegHeader(input); break;
    }
    picture.plan = planScaling(settings, picture.image);
    if (picture.format == PictureFormat::Bmp) {
        checkPictureComplete(picture.image, picture.plan.readBytes, input.size());
        if (picture.image.compression != BMP_RGB) {
            picture.rleRows = indexRleRows(input, picture.image);
        }
    }
    return picture;
}

std::unique_ptr<RowSource> openRowSource(const PreparedPicture& picture, ByteSource& input)
{
    const std::uint32_t readBytes = picture.plan.readBytes;
    switch (picture.format) {
    case PictureFormat::Png: return std::make_unique<PngRowReader>(input, picture.image, readBytes);
    case PictureFormat::Jpeg: return std::make_unique<JpegRowReader>(input, picture.image, readBytes);
    case PictureFormat::Bmp: break;
    }
    if (picture.image.compression != BMP_RGB) {
        return std::make_unique<RleRowReader>(input, picture.image, picture.rleRows, readBytes);
    }
    return std::make_unique<BmpRowReader>(input, picture.image, readBytes);
}

void convertPicture(const Settings& settings, const PreparedPicture& picture, ByteSource& input, ByteSink& output)
{
    writeBsaveHeader(output, picture.plan.outLines);
    // Rows stored one after another are read in large blocks instead of one call per row.
    BlockReadSource blocks(input);
    const std::unique_ptr<RowSource> rows = openRowSource(picture, blocks);
    Conversion(settings, picture.image, picture.plan).convertLines(*rows, output);
}

int runKavrilo(int argc, const char* const* argv)
{
    int status = 0;
    try {
        convertFile(parseCommandLine(argc, argv));
    } catch (const ProgramExit& exit) {
        std::printf("%s\n", exit.what());
        status = exit.status();
    }
    std::fflush(stdout);
    return status;
}
