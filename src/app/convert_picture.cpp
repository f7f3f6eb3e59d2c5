#include "app/convert_picture.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/fatal.h"
#include "bmp/block_read_source.h"
#include "bmp/read_bmp_header.h"
#include "bmp/row_source.h"
#include "bsave/bsave_header.h"
#include "bsave/safe_output_file.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

// Compared by device and inode, so that two spellings of one path are caught too.
void checkOutputIsNotInput(const FileSource& input, const std::string& outputName)
{
    struct stat output {};
    if (::stat(outputName.c_str(), &output) == 0 && static_cast<std::uint64_t>(output.st_dev) == input.device() &&
        static_cast<std::uint64_t>(output.st_ino) == input.inode()) {
        fatal(Message::OutputIsInput);
    }
}

void convertFile(const Settings& settings)
{
    FileSource input(settings.inputName);
    const PreparedPicture picture = preparePicture(settings, input);
    checkOutputIsNotInput(input, settings.outputName);
    SafeOutputFile output(settings.outputName);
    convertPicture(settings, picture, input, output);
    output.commit();
}

}  // namespace

PreparedPicture preparePicture(const Settings& settings, ByteSource& input)
{
    PreparedPicture picture{readBmpHeader(input), {}};
    picture.plan = planScaling(settings, picture.image);
    checkPictureComplete(picture.image, picture.plan.readBytes, input.size());
    return picture;
}

void convertPicture(const Settings& settings, const PreparedPicture& picture, ByteSource& input, ByteSink& output)
{
    writeBsaveHeader(output, picture.plan.outLines);
    BlockReadSource blocks(input);
    BmpRowReader rows(blocks, picture.image, picture.plan.readBytes);
    Conversion(settings, picture.image, picture.plan).convertLines(rows, output);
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
