// Which addresses are asked, and how a file's address is made from one.
#include "fetch/Address.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using thermika::fetch::checkedAddress;
using thermika::fetch::fileAddress;

std::string refusalOf(const std::string& text) {
    std::string problem;
    EXPECT_EQ(checkedAddress(text, problem), "") << text;
    const std::string begin = "the address \"";
    EXPECT_EQ(problem.substr(0, begin.size()), begin);
    return problem.substr(problem.rfind("\" cannot be used: ") + 18);
}

TEST(Address, takesHttpAndHttps) {
    std::string problem;
    EXPECT_EQ(checkedAddress("http://a.example/x", problem), "http://a.example/x");
    EXPECT_EQ(checkedAddress("HTTPS://a.example:8443", problem), "https://a.example:8443/");
    EXPECT_EQ(checkedAddress("http://[::1]:80/x/", problem), "http://[::1]:80/x/");
    EXPECT_EQ(problem, "");
}

TEST(Address, encodesBlanksAndOtherBytesInThePathAndCutsWhiteSpaceAround) {
    std::string problem;
    EXPECT_EQ(checkedAddress(" \t\n http://a.example/my files/\xc3\xa4 \r\n", problem),
              "http://a.example/my%20files/%c3%a4");
    EXPECT_EQ(problem, "");
}

TEST(Address, refusesEverythingElse) {
    for (const char* const text : {"file:///etc/passwd", "ftp://a.example/", "gopher://a.example/",
                                   "scp://a.example/x", "javascript://a.example/"})
        EXPECT_NE(refusalOf(text), "") << text;
    for (const char* const text :
         {"", " ", "a.example/x", "/etc/passwd", "http://", "http://a b.example/",
          "http://a.example:99999/", "http://a.example:x/", "http://a.example/\nx", "-o/etc/passwd",
          "http://$(id)/", "http://\"a\"/", "http://a.example\x01/"})
        EXPECT_NE(refusalOf(text), "") << text;
    EXPECT_EQ(refusalOf(std::string("http://a\0b/", 11)), "it holds a zero byte");
}

TEST(Address, refusesCredentialsWhichReportsWouldShow) {
    EXPECT_EQ(refusalOf("http://user:word@a.example/"), "it holds a user name");
    EXPECT_EQ(refusalOf("http://user@a.example/"), "it holds a user name");
}

TEST(Address, refusesQueriesAndFragmentsWhichSwallowAPath) {
    for (const char* const text :
         {"http://a.example/?x=", "http://a.example/x?", "http://a.example/#x"})
        EXPECT_EQ(refusalOf(text), "it has a query or a fragment") << text;
}

TEST(Address, ofAFileHasEveryPieceEncoded) {
    const std::string folder = "http://a.example/b/14/1408/Califiles%20SN14080045/";
    for (const char* const base : {"http://a.example/b", "http://a.example/b/"}) {
        EXPECT_EQ(fileAddress(base, "14080045", "Cali-14080045.xml"), folder + "Cali-14080045.xml");
        EXPECT_EQ(fileAddress(base, "14080045", "$(id) \"'\\?#&;%.~"),
                  folder + "%24%28id%29%20%22%27%5C%3F%23%26%3B%25.~");
    }
    EXPECT_EQ(fileAddress("http://a.example/", "7", "\xff"),
              "http://a.example/7/7/Califiles%20SN7/%FF");
}

TEST(Address, ofEveryNameIsOneThatTheParserLeavesAsItIs) {
    for (int byte = 1; byte < 256; ++byte) {
        const std::string name = "a" + std::string(1, static_cast<char>(byte)) + "b";
        const std::string address = fileAddress("http://a.example/", "14080045", name);
        std::string problem;
        EXPECT_EQ(checkedAddress(address, problem), address) << byte << problem;
    }
}

}  // namespace
