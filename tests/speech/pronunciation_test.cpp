// Pronunciation URLs and cache paths, and the pronunciation request against a loopback server
// under each engine setting.
#include "tests/speech/speech_test_support.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>

#include "common/settings.h"
#include "speech/playback.h"
#include "speech/pronunciation.h"
#include "speech/sound_workers.h"

namespace {

// One row of the URL and path table: the engine setting, the language code and the input text,
// then the expected query after the server's base and the expected file path relative to the Cache
// folder.
struct PrepareCase {
    int engine;
    const wchar_t *code;
    std::wstring text;
    std::wstring query;     // after the service base
    std::wstring file;      // inside Cache
};

class PronunciationTest : public SpeechTest {
protected:
    // Returns the Pronunciation that PreparePronunciation filled for this code, text and engine;
    // the tests then read only its path and exists fields.
    Pronunciation Prepare(const wchar_t *code, const std::wstring &text, int engine)
    {
        Pronunciation pronunciation;
        PreparePronunciation(code, text.c_str(), engine, &pronunciation);
        return pronunciation;
    }
    int Request(const wchar_t *code, const wchar_t *text, bool play)
    {
        // Starts at 1234 so that a result of 0 or 1 shows that RequestPronunciation really wrote
        // the flag; a value left untouched would fail every comparison with 0 or 1.
        int attempted = 1234;
        RequestPronunciation(code, text, play, &attempted);
        return attempted;
    }
};

TEST_F(PronunciationTest, UrlAndCachePathOfATextTable)
{
    // 100 upper-case A's come out as 95 lower-case a's in both the query and the file name, so the
    // text is lowered and then cut at 95 units.
    std::wstring long100(100, L'A');
    std::wstring cut95(95, L'a');
    // Each of the 30 characters is escaped as three UTF-8 bytes in the query, which gives 270
    // characters, yet none is cut. The limit therefore counts text units, not escaped length, and
    // the file name keeps the raw characters.
    std::wstring chinese(30, L'\u5B57');
    std::wstring chineseEscaped;
    for (int i = 0; i < 30; i++)
        chineseEscaped += L"%E5%AD%97";
    // Here 94 x's are followed by a surrogate pair at units 95 and 96. A cut at 95 would split the
    // pair, so the whole pair is dropped and only the 94 x's remain.
    std::wstring pairAtTheCut = std::wstring(94, L'x') + L"\U0001F600";
    // The query is lowered and percent-escaped, with %20 for a space. The file name keeps spaces,
    // +, &, % and = but escapes ?, / and |. For "what%3F", the query escapes the % as %25 after
    // lowering, while the file keeps "what%3f".
    const PrepareCase cases[] = {
        {0, L"en", L"Hello", L"/translate_tts?tl=en&client=tw-ob&q=hello", L"en\\hello.mp3"},
        {0, L"en", L"hello", L"/translate_tts?tl=en&client=tw-ob&q=hello", L"en\\hello.mp3"},
        {0, L"en", L"what?", L"/translate_tts?tl=en&client=tw-ob&q=what%3F", L"en\\what%3F.mp3"},
        // The same file as "what?": file names do not tell case apart.
        {0, L"en", L"what%3F", L"/translate_tts?tl=en&client=tw-ob&q=what%253f", L"en\\what%3f.mp3"},
        {3, L"es", L"what?", L"/dict/audio?lang=es&text=what%3F", L"es\\what%3F.mp3"},
        {0, L"en", L"A/B x|y", L"/translate_tts?tl=en&client=tw-ob&q=a%2Fb%20x%7Cy", L"en\\a%2Fb x%7Cy.mp3"},
        {0, L"en", L"C++ & 50%=", L"/translate_tts?tl=en&client=tw-ob&q=c%2B%2B%20%26%2050%25%3D", L"en\\c++ & 50%=.mp3"},
        {0, L"es", L"D\u00CDA", L"/translate_tts?tl=es&client=tw-ob&q=d%C3%ADa", L"es\\d\u00EDa.mp3"},
        {0, L"en", long100, L"/translate_tts?tl=en&client=tw-ob&q=" + cut95, L"en\\" + cut95 + L".mp3"},
        {0, L"zh", chinese, L"/translate_tts?tl=zh&client=tw-ob&q=" + chineseEscaped, L"zh\\" + chinese + L".mp3"},
        {0, L"en", pairAtTheCut, L"/translate_tts?tl=en&client=tw-ob&q=" + std::wstring(94, L'x'),
         L"en\\" + std::wstring(94, L'x') + L".mp3"},
    };
    // No file is written in this loop, so each case must report exists as false, and each path
    // sits under folder.path\Cache.
    for (const PrepareCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        Pronunciation pronunciation = Prepare(c.code, c.text, c.engine);
        EXPECT_EQ(PronunciationUrl(pronunciation), server.Base() + c.query);
        EXPECT_EQ(std::wstring(pronunciation.path), folder.path + L"\\Cache\\" + c.file);
        EXPECT_FALSE(pronunciation.exists);
    }
    // Names that path routines would read as folders stay file names inside the language folder;
    // a code that is no plain folder name gives no path at all.
    EXPECT_EQ(std::wstring(Prepare(L"en", L"..", 0).path), CacheFolder(L"en") + L"\\...mp3");
    // A code that is empty, a dot name, or one holding a separator or colon yields an empty path
    // and exists false. No file is placed outside Cache.
    for (const wchar_t *code : {L"..", L".", L"", L"en\\..\\..", L"a/b", L"x:y"}) {
        SCOPED_TRACE(testing::PrintToString(code));
        Pronunciation outside = Prepare(code, L"hello", 0);
        EXPECT_STREQ(outside.path, L"");
        EXPECT_FALSE(outside.exists);
    }
    // The refused codes made no folder. The folder holds only Cache, and Cache holds only the
    // three language folders from the table.
    EXPECT_EQ(FileNames(folder.path), std::vector<std::wstring>{L"Cache"});
    EXPECT_EQ(FileNames(folder.path + L"\\Cache"), (std::vector<std::wstring>{L"en", L"es", L"zh"}))
        << "the folders are made even though nothing was downloaded";
    // Preparing never writes an audio file, so the language folder stays empty.
    EXPECT_TRUE(FileNames(CacheFolder(L"en")).empty());

    // One byte is enough for exists: only the file's presence is checked. "HELLO" maps to
    // hello.mp3 because the name is lowered.
    WriteFileBytes(CacheFolder(L"en") + L"\\hello.mp3", "x");
    EXPECT_TRUE(Prepare(L"en", L"HELLO", 0).exists);
}

// Texts that Windows would open as devices: each gets a file of its own, in a folder that no other
// text's file can be in, fetched like any other and counted as cached only once it is there.
TEST_F(PronunciationTest, DeviceNamesAreDownloadedIntoFilesOfTheirOwn)
{
    // Pairs a device-like text with the file name expected inside the language's devices
    // subfolder.
    struct DeviceCase {
        const wchar_t *text;
        const wchar_t *file;
    };
    // In each reserved name, the first letter is replaced by its lower-case percent escape, so the
    // name no longer opens as a device. Trailing dots, spaces and extensions stay as typed, and
    // the superscript digit after "com" also counts as a device name.
    const DeviceCase devices[] = {
        {L"con", L"%63on.mp3"},
        {L"AUX.", L"%61ux..mp3"},
        {L"nul ", L"%6Eul .mp3"},
        {L"prn.mp3", L"%70rn.mp3.mp3"},
        {L"Nul . x", L"%6Eul . x.mp3"},
        {L"com1", L"%63om1.mp3"},
        {L"COM9.txt", L"%63om9.txt.mp3"},
        {L"lpt1", L"%6Cpt1.mp3"},
        {L"lpt9  ", L"%6Cpt9  .mp3"},
        {L"com\u00B2", L"%63om\u00B2.mp3"},
        {L"conin$", L"%63onin$.mp3"},
        {L"conout$.x", L"%63onout$.x.mp3"},
    };
    // Every request from here on is answered with the same tone bytes, so each download can be
    // compared with them.
    std::string tone = ToneMp3();
    AnswerAudio(tone);
    std::vector<std::wstring> expected;
    for (const DeviceCase &c : devices) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::wstring path = CacheFolder(L"es") + L"\\devices\\" + c.file;
        Pronunciation before = Prepare(L"es", c.text, 0);
        EXPECT_EQ(std::wstring(before.path), path);
        EXPECT_FALSE(before.exists) << "not cached before its download";

        // The request count is read before each download so that exactly one new request line can
        // be checked per device text.
        size_t requests = server.RequestLines().size();
        // The first request for a text downloads, returns 1 and stores the tone bytes. The repeat
        // at the end of the loop returns 0 because the file now exists.
        EXPECT_EQ(Request(L"es", c.text, false), 1);
        EXPECT_EQ(server.RequestLines().size(), requests + 1);
        EXPECT_EQ(ReadFileBytes(path), tone);
        expected.push_back(c.file);
        // The listing is compared with the names so far in sorted order, so the check does not
        // depend on the table's order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FileNames(CacheFolder(L"es") + L"\\devices"), expected) << "a real file, listed in the folder";
        EXPECT_TRUE(Prepare(L"es", c.text, 0).exists);
        EXPECT_EQ(Request(L"es", c.text, false), 0) << "cached now";
    }
    ASSERT_FALSE(server.RequestLines().empty());
    // The first request, for "con", carries the plain text; the file-name escape never reaches the
    // query.
    EXPECT_EQ(server.RequestLines().front(), "GET /translate_tts?tl=es&client=tw-ob&q=con HTTP/1.1")
        << "the service is asked for the text itself";

    // Every other name stays as it was, so that the files of an existing cache are still found.
    struct OrdinaryCase {
        const wchar_t *text;
        const wchar_t *file;
    };
    // These texts only contain or resemble device names, or are reserved names that still open as
    // files. They keep their usual names in the language folder, and only the colon in "con:" is
    // escaped, as %3A.
    const OrdinaryCase ordinary[] = {
        {L"hello", L"hello.mp3"},     {L"cons", L"cons.mp3"},       {L"icon", L"icon.mp3"},
        {L"con-a", L"con-a.mp3"},     {L" con", L" con.mp3"},       {L"a.con", L"a.con.mp3"},
        {L"con:", L"con%3A.mp3"},     {L"conin", L"conin.mp3"},     {L"com0", L"com0.mp3"},
        {L"com10", L"com10.mp3"},     {L"lpt", L"lpt.mp3"},         {L"clock$", L"clock$.mp3"},
        {L"n.ul", L"n.ul.mp3"},       {L"auxiliar", L"auxiliar.mp3"},
        // Reserved names that Windows opens as files: their files were always in the language's
        // folder, and are found there still.
        {L"LPT0", L"lpt0.mp3"},       {L"com0.txt", L"com0.txt.mp3"}, {L"lpt0 ", L"lpt0 .mp3"},
        // What the device names' files are called, but in the language's own folder.
        {L"%63on", L"%63on.mp3"},     {L"devices", L"devices.mp3"},
    };
    for (const OrdinaryCase &c : ordinary) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(std::wstring(Prepare(L"en", c.text, 0).path), CacheFolder(L"en") + L"\\" + c.file);
    }
}

// A captive portal answers every request with a 200 page of its own: only an MP3 answer is kept.
TEST_F(PronunciationTest, OnlyAnAnswerThatIsAnMp3FileIsKept)
{
    std::string tone = ToneMp3();
    ASSERT_EQ(static_cast<unsigned char>(tone[0]), 0xFF) << "tone.mp3 starts with a frame sync";
    // A 10-byte ID3 header placed in front of the tone. The explicit length is needed because the
    // embedded zero bytes would otherwise end the string literal early.
    const std::string id3 = std::string("ID3\x04\0\0\0\0\0\0", 10) + tone;
    const std::string html = "<html><body>Please log in</body></html>";
    struct ReplyCase {
        const char *name;
        const char *contentType;    // "" sends none
        std::string body;
        bool kept;
    };
    // The rows show that a body is kept only with an audio type (any case, parameters ignored) or
    // octet-stream, and only when it starts with ID3 or a frame sync. A body starting with
    // "\xFF\x1F" lacks the sync bits, and a single byte is too short.
    const ReplyCase replies[] = {
        {"login page", "text/html; charset=utf-8", html, false},
        {"audio type, page body", "audio/mpeg", html, false},
        {"text type, MP3 body", "text/plain", tone, false},
        {"no type, MP3 body", "", tone, false},
        {"audio type, sync bits missing", "audio/mpeg", "\xFF\x1F" + tone.substr(2), false},
        {"audio type, a single byte", "audio/mpeg", "\xFF", false},
        {"octet-stream, MP3 body", "application/octet-stream", tone, true},
        {"audio type, ID3 tag", "audio/mpeg", id3, true},
        {"audio type, frame sync", "audio/mpeg", tone, true},
        {"other audio type with parameters", "Audio/MP3; charset=binary", tone, true},
    };
    size_t keptCount = 0;
    // Each row uses its own text, word<i>, so a file kept by an earlier row can never answer a
    // later one from the cache.
    for (size_t i = 0; i < sizeof replies / sizeof replies[0]; i++) {
        const ReplyCase &c = replies[i];
        SCOPED_TRACE(c.name);
        server.AnswerTyped(200, c.contentType, c.body);
        std::wstring text = L"word" + std::to_wstring(i);
        std::wstring file = CacheFolder(L"en") + L"\\" + text + L".mp3";
        // A refused reply still returns 1: the attempt counts whatever the answer turns out to be.
        EXPECT_EQ(Request(L"en", text.c_str(), false), 1) << "a download was attempted";
        EXPECT_EQ(PathFileExistsW(file.c_str()) != FALSE, c.kept);
        if (c.kept) {
            EXPECT_EQ(ReadFileBytes(file), c.body);
            keptCount++;
        }
        // The folder holds exactly one file per kept row, so refused bodies leave neither a
        // partial nor a temporary file.
        EXPECT_EQ(FileNames(CacheFolder(L"en")).size(), keptCount) << "no partial or refused file is left";
    }

    // A refused answer counts as a failed download: the next request asks again.
    AnswerAudio(tone);
    // word0 was the refused login page, so it is not cached. Asking again makes a new request,
    // which now stores the tone.
    EXPECT_EQ(Request(L"en", L"word0", false), 1);
    EXPECT_EQ(ReadFileBytes(CacheFolder(L"en") + L"\\word0.mp3"), tone);
}

// No file can be made in the cache ("Cache" is a file here): nothing is asked of the service, and
// so nothing counts as an attempt.
TEST_F(PronunciationTest, NoRequestIsMadeWhenNoFileCanBeMade)
{
    // With a plain file named Cache, the language folders cannot be created beneath it.
    WriteFileBytes(folder.path + L"\\Cache", "not a folder");
    AnswerAudio(ToneMp3());
    // Both play settings return 0, and the server sees no request at all.
    EXPECT_EQ(Request(L"es", L"hola", true), 0);
    EXPECT_EQ(Request(L"es", L"adi\u00F3s", false), 0);
    EXPECT_TRUE(server.RequestLines().empty());
}

TEST_F(PronunciationTest, APathThatWouldNotFitIsLeftEmpty)
{
    // The folder that holds Cache is deep enough that "Cache\en\<name>.mp3" passes MAX_PATH for
    // a long name but not for a short one.
    std::wstring deep = folder.path;
    // Steps of seven units stop the path between 200 and 206 units. "\Cache\en\hi.mp3" then ends
    // under MAX_PATH (260), but 60 '?' escaped to 180 units plus ".mp3" passes it.
    while (deep.size() < 200)
        deep += L"\\deeper";
    ASSERT_EQ(SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr), ERROR_SUCCESS);
    // From here on, Cache is made under the deep folder instead of the test folder.
    SetCacheParentFolder(deep.c_str());
    AnswerAudio(ToneMp3());

    EXPECT_STREQ(Prepare(L"en", L"hi", 0).path, (deep + L"\\Cache\\en\\hi.mp3").c_str());
    std::wstring longText(60, L'?');      // 180 units once escaped
    Pronunciation tooLong = Prepare(L"en", longText, 0);
    // The path is left empty rather than cut short, so no file with a wrong name can be written.
    EXPECT_STREQ(tooLong.path, L"");
    EXPECT_FALSE(tooLong.exists);
    EXPECT_EQ(Request(L"en", longText.c_str(), true), 0) << "nothing is downloaded for it";
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_TRUE(FileNames(deep + L"\\Cache\\en").empty());
}

TEST_F(PronunciationTest, Engine0DownloadsOnceThenPlaysFromTheCache)
{
    std::string tone = ToneMp3();
    ASSERT_FALSE(tone.empty());
    AnswerAudio(tone);
    // Playback counts are taken relative to this value, because earlier tests may already have
    // started playbacks.
    unsigned long played = PlaybacksStarted();

    // The first request downloads the lowered text, stores the tone as hola.mp3, returns 1 and
    // starts one playback.
    EXPECT_EQ(Request(L"es", L"Hola", true), 1);
    EXPECT_EQ(server.RequestLines(),
              std::vector<std::string>{"GET /translate_tts?tl=es&client=tw-ob&q=hola HTTP/1.1"});
    EXPECT_EQ(FileNames(CacheFolder(L"es")), std::vector<std::wstring>{L"hola.mp3"});
    EXPECT_EQ(ReadFileBytes(CacheFolder(L"es") + L"\\hola.mp3"), tone);
    EXPECT_EQ(PlaybacksStarted(), played + 1);

    // "HOLA" lowers to the same file name, so it plays from the cache, returns 0 and makes no
    // request.
    EXPECT_EQ(Request(L"es", L"HOLA", true), 0);
    EXPECT_EQ(server.RequestLines().size(), 1u) << "the cached file is not fetched again";
    EXPECT_EQ(PlaybacksStarted(), played + 2);

    EXPECT_EQ(Request(L"es", L"hola", false), 0) << "play off with a cached file does nothing";
    EXPECT_EQ(PlaybacksStarted(), played + 2);
    EXPECT_TRUE(voices.Requests().empty());
}

TEST_F(PronunciationTest, Engine3UsesSpanishDictAndTheSameFile)
{
    // Engine 3 asks the /dict/audio path with lang and text, but it stores the file under the same
    // name that engine 0 uses.
    UseEngine(3);
    AnswerAudio(ToneMp3());
    EXPECT_EQ(Request(L"es", L"Gracias", false), 1);
    EXPECT_EQ(server.RequestLines(), std::vector<std::string>{"GET /dict/audio?lang=es&text=gracias HTTP/1.1"});
    EXPECT_EQ(FileNames(CacheFolder(L"es")), std::vector<std::wstring>{L"gracias.mp3"});

    UseEngine(0);
    EXPECT_EQ(Request(L"es", L"gracias", false), 0) << "a file from one service serves the other";
    EXPECT_EQ(server.RequestLines().size(), 1u);
}

TEST_F(PronunciationTest, AFailedDownloadLeavesNothingAndIsTriedAgain)
{
    // Names a failure and the function that sets how the server answers the next request.
    struct Failure {
        const char *name;
        void (*arrange)(LoopbackServer &server);
    };
    const Failure failures[] = {
        {"404", [](LoopbackServer &s) { s.Answer(404, "<html>not found</html>"); }},
        {"empty 200", [](LoopbackServer &s) { s.AnswerTyped(200, "audio/mpeg", ""); }},
        {"silent", [](LoopbackServer &s) { s.StaySilent(); }},
    };
    unsigned long played = PlaybacksStarted();
    // Each failure sends one request and still returns 1, yet leaves no file. The same word is
    // asked each time, which shows that nothing is cached after a failure.
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        failure.arrange(server);
        size_t before = server.RequestLines().size();
        EXPECT_EQ(Request(L"es", L"perro", true), 1);
        EXPECT_EQ(server.RequestLines().size(), before + 1);
        EXPECT_TRUE(FileNames(CacheFolder(L"es")).empty());
    }

    wchar_t nobody[64];
    // This points the endpoint setting at a loopback port with nothing listening, so the
    // connection itself fails. The 64 units hold the 17-character prefix plus any port number.
    _snwprintf(nobody, 64, L"http://127.0.0.1:%d", UnusedLoopbackPort());
    ASSERT_TRUE(WriteSettingText(L"SpeechEndpoint", nobody));
    EXPECT_EQ(Request(L"es", L"perro", true), 1);
    EXPECT_TRUE(FileNames(CacheFolder(L"es")).empty());

    // With play on, engine 0 neither plays anything after a failed download nor falls back to the
    // voice.
    EXPECT_EQ(PlaybacksStarted(), played) << "nothing to play, and no voice instead";
    EXPECT_TRUE(voices.Requests().empty());
}

TEST_F(PronunciationTest, Engine1SpeaksTheWholeTextAndMakesNoFolders)
{
    UseEngine(1);
    std::wstring text = L"Buenos D\u00EDas, " + std::wstring(120, L'X');
    EXPECT_EQ(Request(L"es", text.c_str(), true), 0);
    // Waits up to 10 seconds for the sound workers, so that the voice request is recorded before
    // it is read.
    ASSERT_TRUE(WaitForSoundWorkers(10000));
    std::vector<SpokenRequest> spoken = voices.Requests();
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].text, text) << "not cut, not lower-cased";
    // The speech call is asynchronous. The 60000 ms wait on it runs on a worker thread, which also
    // releases the voice.
    EXPECT_EQ(spoken[0].flags, 1u) << "SPF_ASYNC";
    EXPECT_EQ(spoken[0].waitTimeout, 60000u);
    EXPECT_NE(spoken[0].waitThread, GetCurrentThreadId()) << "the wait is on a worker";
    EXPECT_EQ(spoken[0].releaseThread, spoken[0].waitThread) << "released by the worker";
    EXPECT_TRUE(FileNames(folder.path).empty()) << "no cache folders";
    EXPECT_TRUE(server.RequestLines().empty());

    // With play off, engine 1 creates the language folder and nothing else: no speech and no
    // request.
    EXPECT_EQ(Request(L"es", L"hola", false), 0);
    EXPECT_EQ(FileNames(folder.path + L"\\Cache"), std::vector<std::wstring>{L"es"})
        << "play off makes the folders and nothing else";
    EXPECT_EQ(voices.Requests().size(), 1u);
    EXPECT_TRUE(server.RequestLines().empty());
}

TEST_F(PronunciationTest, Engine2PlaysTheCachedFileOrSpeaksAndNeverDownloads)
{
    UseEngine(2);
    AnswerAudio(ToneMp3());
    unsigned long played = PlaybacksStarted();
    // With no cached file, play on speaks the text as typed ("Cat"), while play off does nothing.
    // Neither setting ever asks the server.
    EXPECT_EQ(Request(L"en", L"Cat", true), 0);
    EXPECT_EQ(Request(L"en", L"cat", false), 0);
    ASSERT_TRUE(WaitForSoundWorkers(10000));
    std::vector<SpokenRequest> spoken = voices.Requests();
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_EQ(spoken[0].text, L"Cat");
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_TRUE(FileNames(CacheFolder(L"en")).empty());

    // Once cat.mp3 exists, the same request plays the file, and the voice count stays at one.
    WriteFileBytes(CacheFolder(L"en") + L"\\cat.mp3", ToneMp3());
    EXPECT_EQ(Request(L"en", L"Cat", true), 0);
    EXPECT_EQ(PlaybacksStarted(), played + 1);
    EXPECT_EQ(voices.Requests().size(), 1u) << "the cached file plays instead of the voice";
}

TEST_F(PronunciationTest, OtherEngineValuesDoNothing)
{
    // Engine 7 is outside the handled values. With play on it makes nothing; with play off it
    // creates only Cache\en, just as engine 1 does.
    UseEngine(7);
    AnswerAudio(ToneMp3());
    unsigned long played = PlaybacksStarted();
    EXPECT_EQ(Request(L"en", L"cat", true), 0);
    EXPECT_TRUE(FileNames(folder.path).empty());
    EXPECT_EQ(Request(L"en", L"cat", false), 0);
    EXPECT_EQ(FileNames(folder.path + L"\\Cache"), std::vector<std::wstring>{L"en"});
    EXPECT_TRUE(FileNames(CacheFolder(L"en")).empty());
    EXPECT_TRUE(server.RequestLines().empty());
    EXPECT_TRUE(voices.Requests().empty());
    EXPECT_EQ(PlaybacksStarted(), played);
}

TEST_F(PronunciationTest, NoVoiceObjectMeansNothingIsSpoken)
{
    UseEngine(1);
    // From here on, voice creation is refused, and Refused counts each attempt to create one.
    voices.RefuseVoices();
    unsigned long workers = SoundWorkersStarted();
    EXPECT_EQ(Request(L"en", L"cat", true), 0);
    EXPECT_EQ(voices.Refused(), 1u) << "the request asked for a voice";
    EXPECT_EQ(SoundWorkersStarted(), workers) << "no worker starts, and no other voice speaks instead";
    EXPECT_TRUE(voices.Requests().empty());

    // The engine-2 fallback to the voice takes the same way.
    UseEngine(2);
    // Engine 2 has no dog.mp3 cached, so it turns to the voice, which is refused a second time,
    // and again no worker starts.
    EXPECT_EQ(Request(L"en", L"dog", true), 0);
    EXPECT_EQ(voices.Refused(), 2u);
    EXPECT_EQ(SoundWorkersStarted(), workers);
}

}  // namespace
