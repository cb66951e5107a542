#include "tempdir.h"
#include "text/codepage.h"
#include "text/codepagedetection.h"

#include <gtest/gtest.h>

using namespace carrytune;

namespace {

// text, UTF-8, written in the code page.
std::string inCodePage(const std::string& codePage, const std::string& text) {
    const auto opened = CodePage::open(codePage);
    EXPECT_TRUE(opened) << codePage;
    const auto bytes = opened ? opened->fromUtf8(text) : std::nullopt;
    EXPECT_TRUE(bytes) << codePage << ": " << text;
    return bytes.value_or("");
}

struct DetectionCase {
    std::string codePage; // the one the text is written in, and the one expected
    std::string text;     // UTF-8
};

} // namespace

// The code pages Windows and DOS wrote are told apart even from one line, where uchardet alone guesses wrong
// (CP1252 "æøå" as Hebrew, CP866 "Сплин" as CP1252).
TEST(codepagedetection_test, NamesTheCodePageOfOneLine) {
    for (const auto& c : std::vector<DetectionCase>{
             {"WINDOWS-1251", "Сплин.mp3"},
             {"WINDOWS-1251", "Кино - Группа крови.mp3"},
             {"WINDOWS-1251", "Музыка\\ДДТ - Осень.mp3"},
             {"WINDOWS-1251", "Ляпис Трубецкой - Капитал.mp3"},
             {"IBM866", "Сплин.mp3"},
             {"IBM866", "Кино - Группа крови.mp3"},
             {"IBM866", "Музыка\\ДДТ - Осень.mp3"},
             {"IBM866", "Бабушка курит.mp3"},
             {"KOI8-R", "Сплин.mp3"},
             {"KOI8-R", "Кино - Группа крови.mp3"},
             {"KOI8-R", "Земфира - Хочешь.mp3"},
             {"WINDOWS-1252", "æøå.mp3"},
             {"WINDOWS-1252", "Blåbærsyltetøj.mp3"},
             {"WINDOWS-1252", "Café del Mar - Señor.mp3"},
             {"WINDOWS-1252", "Björk - Jóga.mp3"},
             {"WINDOWS-1252", "Mötley Crüe - Kickstart My Heart.mp3"},
             {"WINDOWS-1252", "Françoise Hardy - Tous les garçons et les filles.mp3"},
             {"WINDOWS-1252", "Die Ärzte – Schrei nach Liebe.mp3"},
             {"WINDOWS-1250", "Žluťoučký kůň.mp3"},
             {"WINDOWS-1250", "Dawid Podsiadło - Małomiasteczkowy.mp3"},
             {"WINDOWS-1250", "Kárpáti Művészek - Ősz.mp3"},
             {"CP932", "宇多田ヒカル - ファーストラブ.mp3"},
         }) {
        EXPECT_EQ(detectCodePage(inCodePage(c.codePage, c.text + "\r\n")), c.codePage) << c.text;
    }
}

// On a playlist of a few songs uchardet's guess is taken, also for code pages that lose a tie on one line.
TEST(codepagedetection_test, NamesTheCodePageOfAPlaylist) {
    struct PlaylistCase {
        std::string codePage;
        std::vector<std::string> songs; // UTF-8
    };
    for (const auto& c : std::vector<PlaylistCase>{
             {"WINDOWS-1254",
              {"Tarkan - Şımarık", "Sezen Aksu - Gülümse", "Barış Manço - Dönence", "Müslüm Gürses - Affet"}},
             {"WINDOWS-1255", {"עומר אדם - תל אביב", "אייל גולן - מלכת היופי", "שלמה ארצי - ירח"}},
             {"WINDOWS-1250",
              {"Dawid Podsiadło - Nieznajomy", "Czesław Niemen - Dziwny jest ten świat",
               "Maanam - Kocham cię, kochanie moje"}},
             {"KOI8-R", {"Ария - Беспечный ангел", "Кипелов - Я свободен", "Король и Шут - Лесник"}},
             {"GB18030", {"周杰伦 - 七里香", "王菲 - 红豆", "邓丽君 - 月亮代表我的心"}},
         }) {
        std::string text = "#EXTM3U\r\n";
        for (const auto& song : c.songs) {
            text += "#EXTINF:200," + song + "\r\nMusic\\" + song + ".mp3\r\n";
        }
        EXPECT_EQ(detectCodePage(inCodePage(c.codePage, text)), c.codePage) << c.songs.front();
    }
}

// A text that is UTF-8 has no code page; an XML declaration names one that detection would not choose.
TEST(codepagedetection_test, TakesUtf8AndTheXmlDeclarationFirst) {
    struct TextCase {
        std::string name;
        std::string text;
        std::string codePage;
    };
    const std::string kino1251 = inCodePage("CP1251", "Кино.mp3");
    const std::string cafe1252 = inCodePage("CP1252", "Café.mp3");
    const auto xml = [](const std::string& encoding, const std::string& src) {
        return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\r\n<smil><body><seq><media src=\"" +
               src + "\"/></seq></body></smil>\r\n";
    };
    for (const auto& c : std::vector<TextCase>{
             {"utf-8", "Кино.mp3\n", ""},
             {"ascii declared windows-1251", xml("windows-1251", "a.mp3"), ""},
             {"code page", kino1251 + "\n", "WINDOWS-1251"},
             {"declared", xml("windows-1251", kino1251), "WINDOWS-1251"},
             {"declared against detection", xml("KOI8-R", kino1251), "KOI8-R"},
             {"declared latin-1", xml("ISO-8859-1", cafe1252), "WINDOWS-1252"},
             {"declared us-ascii", xml("US-ASCII", cafe1252), "WINDOWS-1252"},
             {"declared utf-8, but not", xml("UTF-8", kino1251), "WINDOWS-1251"},
             {"declared unknown", xml("x-bogus", kino1251), "WINDOWS-1251"},
             {"declared utf-16 without its mark", xml("UTF-16", kino1251), "WINDOWS-1251"},
         }) {
        EXPECT_EQ(textCodePage(c.text), c.codePage) << c.name;
    }
}

// The fixtures: playlists in code pages, naming files whose names are UTF-8.
TEST(codepagedetection_test, NamesTheCodePageOfEachFixture) {
    const std::string data = CARRYTUNE_TEST_DATA "/codepages/";
    struct FixtureCase {
        std::string playlist;
        std::string codePage;
    };
    for (const auto& c : std::vector<FixtureCase>{
             {"cp1251.m3u", "WINDOWS-1251"},
             {"cp866.m3u", "IBM866"},
             {"koi8r.m3u", "KOI8-R"},
             {"cp1252.pls", "WINDOWS-1252"},
             {"windows-1251.xspf", "WINDOWS-1251"}, // as declared
         }) {
        const std::string bytes = test::readFile(data + c.playlist);
        ASSERT_FALSE(bytes.empty()) << c.playlist;
        EXPECT_EQ(textCodePage(bytes), c.codePage) << c.playlist;
    }
}
