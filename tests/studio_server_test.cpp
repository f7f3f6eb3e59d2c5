// The studio's server over a real socket: what it refuses (a request without the token, from
// another site, under another host name, an upload above the limit), that a refused picture
// or stale work is answered with its one line while the server goes on, and the palette opened
// and the downloads made from a tile's file.
#include "core/messages.h"
#include "studio/studio_server.h"
#include "support/bmp_builder.h"
#include "support/picture_writers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace kavrilo {
namespace {

// The bytes the small fixture accepts in one upload. The 4x4 pictures at 24 bits used below fit
// easily: 54 bytes of headers and 4 rows of 12 make 102.
constexpr std::size_t UPLOAD_LIMIT = 4096;
const std::string TOKEN = "0123456789abcdef0123456789abcdef";

// Built by appending: GCC 12 warns, wrongly, of an overlap in "literal" + std::string.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// Runs a server on a thread of its own for each test and talks to it through a client over
// loopback. GoogleTest makes a new fixture object for each test, so the numbering of pictures and
// palettes starts afresh, and the tests can write picture=1 for their first upload.
template <std::size_t UploadLimit>
class StudioServerWith : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system choose a free one. Binding is done on this thread before serving
        // starts, so port() can be read for the client below without waiting for the other thread.
        ASSERT_TRUE(server_.bind(0));
        serving_ = std::thread([this] { server_.serve(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
    }

    void TearDown() override
    {
        // The stop must come before the join, which waits for serve() to return. The thread must
        // also be joined before the fixture is destroyed, since destroying a joinable std::thread
        // ends the program.
        server_.stop();
        serving_.join();
    }

    // path("tiles") gives the token between slashes and then "tiles"; path("") ends at the token's
    // closing slash, which is the address of the page itself.
    std::string path(const std::string& rest) const { return joined({"/", TOKEN, "/", rest}); }

    httplib::Result uploadPalette(const std::string& name, const std::string& bytes)
    {
        // The name goes into the query as it is, so a test's name must hold no character that a
        // query treats specially, such as '&' or '#'.
        return client_->Post(path("palette?name=" + name).c_str(), bytes, "application/octet-stream");
    }

    httplib::Result upload(const std::vector<std::uint8_t>& bytes)
    {
        // Pointer and length are passed because the bytes may contain zeros. The name p.bmp comes
        // back in the commands and file names that the tests expect.
        return client_->Post(path("picture?name=p.bmp").c_str(), reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                             "application/octet-stream");
    }

    // Declared before the thread and the client, hence destroyed after both.
    StudioServer server_{TOKEN, StudioLimits{UploadLimit, 2}};
    std::thread serving_;
    std::unique_ptr<httplib::Client> client_;
};

using StudioServerTest = StudioServerWith<UPLOAD_LIMIT>;
// For a picture large enough that its reading takes a while.
using LargeStudioServerTest = StudioServerWith<std::size_t{1} << 30>;

// Each case spoils one thing in a request for the tiles and names the message that it must meet.
// The good requests at the end show that the checks do not refuse the page's own traffic.
TEST_F(StudioServerTest, RefusesRequestsThatDoNotComeFromItsOwnPage)
{
    // Known only once the server is bound, so the addresses with the right port are put together
    // at run time.
    const std::string port = std::to_string(server_.port());
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
        Message refusal;
    };
    // The first three cases fail by their path alone; the false token has the length of the real
    // one, so only its characters can give it away. The other five carry the right token, so their
    // refusal must come from the header. In the https case the host and port are right and only
    // the scheme differs.
    const std::vector<Case> cases = {
        {"no token", "/tiles", {}, Message::StudioNoToken},
        {"another token", joined({"/", std::string(TOKEN.size(), 'f'), "/tiles"}), {}, Message::StudioNoToken},
        {"the token without its slash", joined({"/", TOKEN}), {}, Message::StudioNoToken},
        {"foreign Origin", path("tiles"), {{"Origin", "http://example.com"}}, Message::StudioForeignOrigin},
        {"Origin of another port", path("tiles"), {{"Origin", "http://127.0.0.1:1"}}, Message::StudioForeignOrigin},
        {"Origin over https", path("tiles"), {{"Origin", joined({"https://127.0.0.1:", port})}}, Message::StudioForeignOrigin},
        {"rebound host name", path("tiles"), {{"Host", joined({"attacker.example:", port})}}, Message::StudioForeignHost},
        {"Host of another port", path("tiles"), {{"Host", "127.0.0.1:1"}}, Message::StudioForeignHost},
    };
    for (const Case& refused : cases) {
        // A Result is empty when no answer came at all, so it is asserted before the status is
        // read through it.
        const httplib::Result result = client_->Get(refused.path.c_str(), refused.headers);
        ASSERT_TRUE(result) << refused.name;
        EXPECT_EQ(result->status, 403) << refused.name;
        EXPECT_EQ(result->body, messageText(refused.refusal)) << refused.name;
    }
    // Both loopback names count as the server's own origin when scheme and port match.
    for (const std::string& origin : {joined({"http://127.0.0.1:", port}), joined({"http://localhost:", port})}) {
        const httplib::Result result = client_->Get(path("tiles").c_str(), {{"Origin", origin}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << origin;
    }
    const httplib::Result page = client_->Get(path("").c_str(), {{"Host", joined({"localhost:", port})}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<script src=\"page.js\">"), std::string::npos);
}

TEST_F(StudioServerTest, RefusesAnUploadAboveTheLimitWithTheConvertersMessage)
{
    // One byte over, 4097, sent with its length declared.
    const httplib::Result refused = upload(std::vector<std::uint8_t>(UPLOAD_LIMIT + 1, 'B'));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 413);
    EXPECT_EQ(refused->body, messageText(Message::NotEnoughMemory));
    const httplib::Result tiles = client_->Get(path("tiles").c_str());
    ASSERT_TRUE(tiles);
    EXPECT_NE(tiles->body.find("\"picture\":0"), std::string::npos) << "nothing was opened: " << tiles->body;

    // In chunks, with no length for the server to test before it reads.
    const std::string tooLong(UPLOAD_LIMIT + 1, 'B');
    const httplib::Result chunked = client_->Post(
        path("picture?name=p.bmp").c_str(),
        [&](std::size_t offset, httplib::DataSink& sink) {
            // The client calls this again with a growing offset until done() is called. For 4097
            // bytes the offsets are 0, 1000, 2000, 3000 and 4000; the last call sends the
            // remaining 97 bytes and ends the body.
            sink.write(tooLong.data() + offset, std::min<std::size_t>(1000, tooLong.size() - offset));
            if (offset + 1000 >= tooLong.size()) {
                sink.done();
            }
            return true;
        },
        "application/octet-stream");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 413);
    EXPECT_EQ(chunked->body, messageText(Message::NotEnoughMemory));

    // Exactly 4096 bytes are still taken, so the limit is inclusive. The bytes are no picture, yet
    // the upload succeeds, as its content is judged only when a tile is asked for. The number 1
    // shows that the refused uploads used none up.
    const httplib::Result taken = upload(std::vector<std::uint8_t>(UPLOAD_LIMIT, 'B'));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
    EXPECT_EQ(taken->body, "{\"picture\":1}");
}

// A broken picture is accepted at upload and fails at its tile, whose answer has status 200 with
// the fault in the "message" field. All cases share one server, so each case after the first also
// shows that it survived the one before.
TEST_F(StudioServerTest, AnswersAHostilePictureWithItsOneLineAndGoesOn)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> picture;
        Message message;
    };
    const std::vector<std::uint8_t> bmp = BmpBuilder(4, 4, 24).bytes();
    // Offset 18 holds the width in a BMP header. The cut file keeps its whole header but has 97 of
    // its 102 bytes, so the fault shows only in the pixel rows.
    const std::vector<Case> cases = {
        {"not a picture", std::vector<std::uint8_t>(64, 'x'), Message::NotBmpFile},
        {"too wide", with32(bmp, 18, 16384), Message::TooLargeSizeX},
        {"cut short", cut(bmp, bmp.size() - 5), Message::FileReadError},
    };
    for (const Case& hostile : cases) {
        const httplib::Result uploaded = upload(hostile.picture);
        ASSERT_TRUE(uploaded && uploaded->status == 200) << hostile.name;
        // The body is {"picture":N}: 11 characters stand before the number and one brace after it.
        // For {"picture":1}, 13 characters long, substr(11, 1) gives "1".
        const std::string id = uploaded->body.substr(11, uploaded->body.size() - 12);
        const httplib::Result tile = client_->Get(path(joined({"tile?picture=", id, "&palette=0&tile=3&mode=1&dither=&generation=0"})).c_str());
        ASSERT_TRUE(tile) << hostile.name;
        EXPECT_EQ(tile->status, 200) << hostile.name;
        EXPECT_NE(tile->body.find(joined({"\"message\":\"", messageText(hostile.message), "\""})), std::string::npos)
            << hostile.name << ": " << tile->body;
    }
}

// Two kinds of staleness get two statuses: 409 for a generation older than one already asked for,
// 410 for a picture that another upload has replaced.
TEST_F(StudioServerTest, DropsWorkThatALaterChangeOrPictureMadeStale)
{
    ASSERT_TRUE(upload(BmpBuilder(4, 4, 24).bytes()));
    const auto tile = [&](const std::string& picture, int generation) {
        return client_->Get(
            path(joined({"tile?picture=", picture, "&palette=0&tile=4&mode=1&dither=&generation=", std::to_string(generation)})).c_str());
    };
    const httplib::Result current = tile("1", 5);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->status, 200);
    EXPECT_NE(current->body.find("\"png\":"), std::string::npos);
    // Generation 5 has been seen, so 4 is out of date although its picture is still the current
    // one.
    const httplib::Result older = tile("1", 4);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->status, 409);
    EXPECT_EQ(older->body, messageText(Message::StudioWorkStale));
    ASSERT_TRUE(upload(BmpBuilder(4, 4, 24).bytes()));
    // The second upload became picture 2. Generation 6 is newer than any before it, so only the
    // picture's number can cause this refusal.
    const httplib::Result replaced = tile("1", 6);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, 410);
    EXPECT_EQ(replaced->body, messageText(Message::StudioPictureReplaced));
}

// The body's value of a JSON field holding a string, "" where there is none.
std::string jsonField(const std::string& body, const std::string& name)
{
    // The key includes the quote that opens the value, so a field holding a number is not found.
    const std::string key = joined({"\"", name, "\":\""});
    const std::size_t start = body.find(key);
    if (start == std::string::npos) {
        return "";
    }
    const std::size_t from = start + key.size();
    // The value ends at the next quote, so this suits only values without an escaped quote. In
    // {"a":"xy"} the key is found at 1 and is 5 long, so the value starts at 6, the quote is at 8,
    // and "xy" is returned.
    return body.substr(from, body.find('"', from) - from);
}

TEST_F(StudioServerTest, DrawsTheTilesThatTakeOneInThePaletteOpenedAndDropsThoseOfAnother)
{
    ASSERT_TRUE(upload(BmpBuilder(4, 4, 24).bytes()));
    const httplib::Result refused = uploadPalette("notes.txt", "1 2 3 4\n");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // rfind with position 0 matches only at the very start, so this tests for a prefix.
    EXPECT_EQ(refused->body.rfind("Palette file 'notes.txt' ", 0), 0u) << refused->body;

    // Only the last part of the path is kept as the name. The palette gets number 1, so the
    // refused one before it took none.
    const httplib::Result opened = uploadPalette("../dir/game.pal", "0 0 0\n7 0 0\n0 7 0\n");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->body, "{\"palette\":1,\"name\":\"game.pal\"}");
    const auto tile = [&](const std::string& palette, const std::string& index) {
        return client_->Get(
            path(joined({"tile?picture=1&palette=", palette, "&tile=", index, "&mode=1&dither=&generation=0"})).c_str());
    };
    const httplib::Result screen5 = tile("1", "2");
    ASSERT_TRUE(screen5);
    EXPECT_NE(screen5->body.find("--screen 5 --palette game.pal p.bmp"), std::string::npos) << screen5->body;
    // Tile 5 is screen 8, which takes no palette: its command stays free of --palette although one
    // is open.
    const httplib::Result screen8 = tile("1", "5");
    ASSERT_TRUE(screen8);
    EXPECT_NE(screen8->body.find("\"command\":\"kavrilo /M1 /Q7 p.bmp\""), std::string::npos) << screen8->body;
    // 0 is the number from before a palette was opened, so a tile asked for with it is refused as
    // replaced.
    const httplib::Result older = tile("0", "2");
    ASSERT_TRUE(older);
    EXPECT_EQ(older->status, 410);
    EXPECT_EQ(older->body, messageText(Message::StudioPaletteReplaced));

    // An empty name with an empty body closes the palette. The number still rises to 2, which
    // makes tiles asked for with palette 1 stale as well.
    const httplib::Result closed = uploadPalette("", "");
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->body, "{\"palette\":2,\"name\":\"\"}");
    const httplib::Result own = tile("2", "2");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->body.find("--palette"), std::string::npos) << own->body;
}

TEST_F(StudioServerTest, DownloadsTheTilesFileInTheFormAskedOrTheConvertersRefusal)
{
    ASSERT_TRUE(upload(BmpBuilder(4, 4, 24).bytes()));
    // Shared by the shown tile and the downloads, so that they speak of the same conversion and
    // differ only in the form appended.
    const std::string tile = "picture=1&palette=0&tile=2&mode=1&dither=none&generation=0";
    const httplib::Result shown = client_->Get(path("tile?" + tile).c_str());
    ASSERT_TRUE(shown);
    const auto download = [&](const std::string& form) { return client_->Get(path(joined({"download?", tile, form})).c_str()); };

    const httplib::Result packed = download("&output=raw&compress=pletter&part=palette&asm-syntax=");
    ASSERT_TRUE(packed);
    // A field left empty, here asm-syntax, adds no option to the command.
    EXPECT_EQ(jsonField(packed->body, "command"), "kavrilo /M1 --screen 5 --dither none --output raw --compress pletter --part palette p.bmp");
    EXPECT_EQ(jsonField(packed->body, "fileName"), "p.pal.plet5");
    EXPECT_NE(jsonField(packed->body, "file"), "");
    const httplib::Result bsave = download("&output=bsave&compress=&part=&asm-syntax=");
    ASSERT_TRUE(bsave);
    // The plain bsave download is the very file that the tile already carried.
    EXPECT_EQ(jsonField(bsave->body, "file"), jsonField(shown->body, "file"));

    const httplib::Result refused = download("&output=c&compress=&part=colours&asm-syntax=");
    ASSERT_TRUE(refused);
    EXPECT_NE(jsonField(refused->body, "message"), "");
    // The quotes around the key matter: "fileName" would not match.
    EXPECT_EQ(refused->body.find("\"file\""), std::string::npos);
    // A value that is none of the known forms is answered with status 400, even when it looks like
    // an option of its own.
    const httplib::Result unknown = download("&output=--batch&compress=&part=&asm-syntax=");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);

    // Converted anew where the tile was not shown: a screen 8 tile asked for no earlier.
    const httplib::Result fresh = client_->Get(
        path("download?picture=1&palette=0&tile=5&mode=1&dither=&generation=0&output=asm&compress=&part=&asm-syntax=sdasz80").c_str());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(jsonField(fresh->body, "fileName"), "p.s");
}

// A tile being read tells its progress; a later generation asked for meanwhile stops it at a line
// of its reading (or of the measuring's), long before it would have ended.
TEST_F(LargeStudioServerTest, TellsATilesProgressAndStopsItOnceALaterChangeComes)
{
    // A hundred million pixels keep the conversion running long enough for the other requests to
    // arrive during it.
    PngPicture large;
    large.width = 10000;
    large.height = 10000;
    large.colourType = PngColourType::Grey;
    ASSERT_TRUE(upload(writePng(large)));
    int status = 0;
    // Atomic because the polling loop reads it while the thread runs; status can be a plain int
    // since it is read only after the join.
    std::atomic<bool> answered{false};
    std::thread converting([&] {
        const httplib::Result tile = client_->Get(path("tile?picture=1&palette=0&tile=6&mode=2&dither=&generation=1").c_str());
        status = tile ? tile->status : -1;
        answered = true;
    });
    // A second client, as the first is busy waiting for its tile on the other thread.
    httplib::Client watcher("127.0.0.1", server_.port());
    std::string progress = "{}";
    // Polls until some progress is told. It also ends once the tile is answered or a request
    // fails, so the test cannot hang here and the check below fails instead.
    while (!answered && progress == "{}") {
        const httplib::Result told = watcher.Get(path("progress?generation=1").c_str());
        progress = told ? told->body : "no answer";
    }
    EXPECT_EQ(progress.rfind("{\"6\":", 0), 0u) << progress;
    // Another picture's tile: refused, but its generation is the page's latest from now on.
    const httplib::Result later = watcher.Get(path("tile?picture=9&palette=0&tile=0&mode=2&dither=&generation=2").c_str());
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 410);
    // Returns soon only because generation 2 stopped the tile; its answer is then the 409 of stale
    // work.
    converting.join();
    EXPECT_EQ(status, 409);
}

TEST_F(StudioServerTest, TellsTheProgressOfNoTileOnceAllAreDone)
{
    ASSERT_TRUE(upload(BmpBuilder(4, 4, 24).bytes()));
    // Get returns only when the tile is answered, so nothing is under way when the progress is
    // asked for.
    ASSERT_TRUE(client_->Get(path("tile?picture=1&palette=0&tile=2&mode=1&dither=&generation=7").c_str()));
    const httplib::Result progress = client_->Get(path("progress?generation=7").c_str());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->body, "{}");
    const httplib::Result bad = client_->Get(path("progress?generation=x").c_str());
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
}

}  // namespace
}  // namespace kavrilo
