// Every way in which a server can break a rule: what is said of it, and that the directory holds
// whole files only, beside an old file that must stay.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fetch/support/FetchSandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace thermika_test;
using thermika::fetch::Report;
using thermika::fetch::Request;

const std::string kBytes(100000, 'b');

/// An old file to be replaced and a good one, with a fault in between.
struct HostileWorld {
    FetchSandbox server;

    explicit HostileWorld(const std::string& fault, const std::string& argument = "",
                          int times = 1000000) {
        FetchSandbox::add("bad.dat", kBytes);
        FetchSandbox::add("good.dat", "good");
        FetchSandbox::setFileFault("bad.dat", fault, argument, times);
        fs::create_directories(kFetched);
        writeFile(kFetched + std::string("/bad.dat"), "old");
    }

    static Request request() {
        Request request = serverRequest({"bad.dat", "good.dat"});
        request.replacePresent = true;
        request.limits.fileBytes = 10000000;
        request.limits.retries = 1;
        return request;
    }

    /// Whatever it says of bad.dat: the other is fetched, and nothing else has changed.
    static void expect(const std::string& reason, const std::string& outcome = "failed",
                       const Request& request = HostileWorld::request()) {
        expectOneOf({reason}, outcome, request);
    }

    /// The same for reasons in libcurl's own words, which differ from version to version.
    static void expectOneOf(const Texts& reasons, const std::string& outcome = "failed",
                            const Request& request = HostileWorld::request()) {
        const Report report = thermika::fetch::fetch(request);
        const bool isKnown =
            std::count(reasons.begin(), reasons.end(), report.files.at(0).reason) != 0;
        const std::string& reason = isKnown ? report.files[0].reason : reasons.at(0);
        EXPECT_EQ(linesOf(report), "bad.dat: " + outcome + ", " + reason + "\ngood.dat: fetched\n");
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", "old"}, {"good.dat", "good"}}));
        EXPECT_EQ(contents("/tmp"), Files());
    }

    static void expectFetched(const std::string& bytes, unsigned tries,
                              const Request& request = HostileWorld::request()) {
        const Report report = thermika::fetch::fetch(request);
        EXPECT_EQ(linesOf(report), "bad.dat: fetched\ngood.dat: fetched\n");
        EXPECT_EQ(report.files[0].tries, tries);
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", bytes}, {"good.dat", "good"}}));
    }
};

std::size_t requestsFor(const std::string& name) {
    std::size_t count = 0;
    for (const std::string& path : FetchSandbox::requests())
        if (path.find(name) != std::string::npos) ++count;
    return count;
}

TEST(HostileServer, thatDoesNotHaveTheFileIsAskedOnce) {
    inSandbox([] {
        const HostileWorld world("status", "404");
        HostileWorld::expect("the server does not have it (404)", "missing");
        EXPECT_EQ(requestsFor("bad.dat"), 1U);
    });
}

TEST(HostileServer, thatHadTheFileIsAskedOnce) {
    inSandbox([] {
        const HostileWorld world("status", "410");
        HostileWorld::expect("the server does not have it (410)", "missing");
        EXPECT_EQ(requestsFor("bad.dat"), 1U);
    });
}

TEST(HostileServer, thatForbidsIsAskedOnce) {
    inSandbox([] {
        const HostileWorld world("status", "403");
        HostileWorld::expect("the server answered 403");
        EXPECT_EQ(requestsFor("bad.dat"), 1U);
    });
}

TEST(HostileServer, thatIsOverloadedIsAskedAgain) {
    for (const char* const status : {"408", "429", "500", "502", "503", "504"})
        inSandbox([status] {
            const HostileWorld world("status", status, 1);
            HostileWorld::expectFetched(kBytes, 2);
            EXPECT_EQ(requestsFor("bad.dat"), 2U);
        });
}

TEST(HostileServer, thatStaysOverloadedIsAskedAsOftenAsAllowed) {
    inSandbox([] {
        const HostileWorld world("status", "500");
        Request request = HostileWorld::request();
        request.limits.retries = 3;
        HostileWorld::expect("the server answered 500", "failed", request);
        EXPECT_EQ(requestsFor("bad.dat"), 4U);
    });
}

TEST(HostileServer, answersOtherThan200AreNoFiles) {
    for (const char* const status : {"201", "204", "206", "300", "304"})
        inSandbox([status] {
            const HostileWorld world("status", status);
            HostileWorld::expect("the server answered " + std::string(status));
        });
}

TEST(HostileServer, endlessErrorPageIsNeitherReadToItsEndNorKept) {
    for (const char* const status : {"404", "201"})
        inSandbox([status] {
            const HostileWorld world("endless_page", status);
            const bool isGone = std::string(status) == "404";
            HostileWorld::expect(
                isGone ? "the server does not have it (404)" : "the server answered 201",
                isGone ? "missing" : "failed");
        });
}

TEST(HostileServer, thatClosesInMidBodyIsAskedAgain) {
    for (const char* const fault : {"cut", "reset", "chunked_cut"})
        inSandbox([fault] {
            const HostileWorld world(fault, "", 1);
            HostileWorld::expectFetched(kBytes, 2);
        });
}

TEST(HostileServer, thatClosesAnOldConnectionIsAskedOnANewOne) {
    inSandbox([] {
        const HostileWorld world("hang_up_at_once", "", 1);
        HostileWorld::expectFetched(kBytes, 1);
        EXPECT_EQ(requestsFor("bad.dat"), 2U);
    });
}

TEST(HostileServer, thatAlwaysClosesInMidBodyLeavesTheOldFile) {
    inSandbox([] {
        const HostileWorld world("cut");
        HostileWorld::expectOneOf(
            {"the transfer failed: transfer closed with 50000 bytes remaining to read",
             "the transfer failed: end of response with 50000 bytes missing"});
        EXPECT_EQ(requestsFor("bad.dat"), 2U);
    });
}

TEST(HostileServer, thatStallsIsLeftAfterTheIdleTime) {
    for (const char* const fault : {"stall", "silent", "announces_more"})
        inSandbox([fault] {
            const HostileWorld world(fault, "", 1);
            Request request = HostileWorld::request();
            request.limits.idle = std::chrono::seconds(1);
            HostileWorld::expectFetched(kBytes, 2, request);
        });
}

// Of a connection that had served before, it was taken for a server that cannot be reached, and no
// other file was asked for.
TEST(HostileServer, thatStallsForEverFailsThatFileAlone) {
    inSandbox([] {
        const HostileWorld world("stall");
        Request request = HostileWorld::request();
        request.limits.jobs = 1;
        request.limits.idle = std::chrono::seconds(1);
        request.limits.retries = 0;
        HostileWorld::expect(
            "the transfer failed: Operation too slow. Less than 1 bytes/sec transferred the last 1 "
            "seconds",
            "failed", request);
    });
}

TEST(HostileServer, thatDripsIsLeftAfterTheTotalTime) {
    inSandbox([] {
        const HostileWorld world("drip");
        Request request = HostileWorld::request();
        request.limits.total = std::chrono::seconds(4);
        HostileWorld::expect("the time limit of 4 s is over", "not tried", request);
    });
}

TEST(HostileServer, endlessBodyEndsAtTheLimit) {
    inSandbox([] {
        const HostileWorld world("endless");
        HostileWorld::expect("it is larger than 10000000 bytes");
        EXPECT_EQ(requestsFor("bad.dat"), 1U);
    });
}

TEST(HostileServer, thatAnnouncesTooMuchIsNotListenedTo) {
    inSandbox([] {
        const HostileWorld world("announces_too_much");
        HostileWorld::expect("it is larger than 10000000 bytes");
        EXPECT_EQ(requestsFor("bad.dat"), 1U);
    });
}

TEST(HostileServer, fileOfJustTheLimitIsTaken) {
    inSandbox([] {
        const HostileWorld world("none", "", 0);
        Request request = HostileWorld::request();
        request.limits.fileBytes = kBytes.size();
        EXPECT_EQ(linesOf(thermika::fetch::fetch(request)),
                  "bad.dat: fetched\ngood.dat: fetched\n");
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", kBytes}, {"good.dat", "good"}}));
        writeFile(kFetched + std::string("/bad.dat"), "old");
        request.limits.fileBytes = kBytes.size() - 1;
        EXPECT_EQ(linesOf(thermika::fetch::fetch(request)),
                  "bad.dat: failed, it is larger than 99999 bytes\ngood.dat: fetched\n");
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", "old"}, {"good.dat", "good"}}));
    });
}

TEST(HostileServer, allFilesTogetherEndAtTheLimit) {
    inSandbox([] {
        const FetchSandbox world;
        std::vector<std::string> names;
        for (int i = 0; i < 10; ++i) {
            names.push_back(std::to_string(i) + ".dat");
            FetchSandbox::add(names.back(), kBytes);
        }
        Request request = serverRequest(names);
        request.limits.totalBytes = 4 * kBytes.size() + 10;
        request.limits.jobs = 1;
        const Report report = thermika::fetch::fetch(request);
        EXPECT_FALSE(report.isComplete());
        EXPECT_EQ(contents(kFetched).size(), 4U);
        EXPECT_EQ(report.files[4].reason,
                  "with it, all files together would have more bytes than allowed");
    });
}

TEST(HostileServer, retriesDoNotCountTwiceForAllFilesTogether) {
    inSandbox([] {
        const HostileWorld world("cut", "", 1);
        Request request = HostileWorld::request();
        request.limits.totalBytes = kBytes.size() + 10;
        EXPECT_EQ(linesOf(thermika::fetch::fetch(request)),
                  "bad.dat: fetched\ngood.dat: fetched\n");
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", kBytes}, {"good.dat", "good"}}));
    });
}

TEST(HostileServer, thatSendsMoreThanAnnouncedIsBelievedInWhatItAnnounced) {
    inSandbox([] {
        const HostileWorld world("announces_less");
        HostileWorld::expectFetched(kBytes.substr(3), 1);
    });
}

// The next answer on that connection seems to begin with it.
TEST(HostileServer, whatComesLateBeyondTheAnnouncedSpoilsNoOtherFile) {
    inSandbox([] {
        const HostileWorld world("announces_less_late");
        Request request = HostileWorld::request();
        request.limits.jobs = 1;
        HostileWorld::expectFetched(kBytes.substr(3), 1, request);
        EXPECT_EQ(requestsFor("good.dat"), 2U);
    });
}

TEST(HostileServer, emptyFileIsNone) {
    inSandbox([] {
        const HostileWorld world("empty");
        HostileWorld::expect("it is empty");
    });
}

TEST(HostileServer, chunksMakeAFile) {
    inSandbox([] {
        const HostileWorld world("chunked");
        HostileWorld::expectFetched(kBytes, 1);
    });
}

TEST(HostileServer, bodyThatEndsWithItsConnectionIsNotTaken) {
    inSandbox([] {
        const HostileWorld world("no_length");
        HostileWorld::expect("the server does not say how long it is");
    });
}

TEST(HostileServer, gzipBombIsNotTaken) {
    for (const char* const header : {"Content-Encoding", "Transfer-Encoding"})
        inSandbox([header] {
            const HostileWorld world("gzip_bomb", header);
            HostileWorld::expectOneOf(
                {"it is sent encoded (gzip), which was not asked for",
                 "the transfer failed: Unsolicited Transfer-Encoding (gzip) found"});
        });
}

// Only the first of each was looked at.
TEST(HostileServer, headersThatComeTwiceAreLookedAtTwice) {
    const std::pair<const char*, Texts> answers[] = {
        {"Content-Length: 100000|Content-Encoding: identity|Content-Encoding: gzip",
         {"it is sent encoded (identity, gzip), which was not asked for"}},
        {"Transfer-Encoding: chunked|Transfer-Encoding: gzip",
         {"it is sent encoded (chunked, gzip), which was not asked for",
          "the transfer failed: Unsolicited Transfer-Encoding (gzip) found"}},
        {"Content-Length: 100003|Content-Length: 100000",
         {"the server gives several lengths (100003, 100000)"}}};
    for (const auto& answer : answers)
        inSandbox([&answer] {
            const HostileWorld world("says", answer.first);
            HostileWorld::expectOneOf(answer.second);
        });
}

TEST(HostileServer, endlessHeadIsNotReadToItsEnd) {
    inSandbox([] {
        const HostileWorld world("endless_head");
        HostileWorld::expect("the head of the answer is too long");
    });
}

TEST(HostileServer, endlessHeaderLineIsNotReadToItsEnd) {
    inSandbox([] {
        const HostileWorld world("endless_line");
        HostileWorld::expect("the head of the answer is too long, or there is no memory left");
    });
}

TEST(HostileServer, otherProtocolIsNoAnswer) {
    inSandbox([] {
        const HostileWorld world("other_protocol");
        HostileWorld::expectOneOf({"the transfer failed: Received HTTP/0.9 when not allowed",
                                   "the transfer failed: Invalid status line"});
    });
}

TEST(HostileServer, redirectIsFollowed) {
    inSandbox([] {
        const HostileWorld world("redirect", serverAddress("/elsewhere/bad.dat"));
        FetchSandbox::setFault("/elsewhere/bad.dat", "redirect",
                               "/14/1408/Califiles%20SN14080045/good.dat");
        HostileWorld::expectFetched("good", 1);
    });
}

TEST(HostileServer, redirectToAFileOrAnotherProtocolIsNotFollowed) {
    for (const char* const target :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "dict://127.0.0.1/",
          "smb://127.0.0.1/x"})
        inSandbox([target] {
            const HostileWorld world("redirect", target);
            HostileWorld::expect("it is redirected to an address that is neither http nor https");
        });
}

TEST(HostileServer, redirectIsFollowedFiveTimesAndNotSix) {
    inSandbox([] {
        const HostileWorld world("redirect", "/1");
        for (int i = 1; i < 5; ++i)
            FetchSandbox::setFault(
                "/" + std::to_string(i), "redirect",
                i == 4 ? "/14/1408/Califiles%20SN14080045/good.dat" : "/" + std::to_string(i + 1));
        HostileWorld::expectFetched("good", 1);
    });
    inSandbox([] {
        const HostileWorld world("redirect", "/14/1408/Califiles%20SN14080045/bad.dat");
        HostileWorld::expect("it is redirected more than 5 times");
        EXPECT_EQ(requestsFor("bad.dat"), 6U);
    });
}

// It was read to its end, or for ever: what libcurl ignores never got to the limits.
TEST(HostileServer, pageOfARedirectIsNotReadToItsEnd) {
    for (const char* const page : {"redirect_endless", "redirect_long"})
        inSandbox([page] {
            const HostileWorld world(page, "/14/1408/Califiles%20SN14080045/good.dat");
            Request request = HostileWorld::request();
            request.limits.total = std::chrono::seconds(10);
            HostileWorld::expect("the server answered 302", "failed", request);
            EXPECT_EQ(requestsFor("bad.dat"), 1U);
        });
}

// All other files were given up with it.
TEST(HostileServer, redirectToAServerThatCannotBeReachedConcernsThatFileAlone) {
    for (const char* const target : {"http://127.0.0.1:9/x", "http://none.example/x"})
        inSandbox([target] {
            const HostileWorld world("redirect", target);
            Request request = HostileWorld::request();
            request.limits.jobs = 1;
            const Report report = thermika::fetch::fetch(request);
            EXPECT_EQ(wordFor(report.files.at(0).outcome), "failed");
            EXPECT_EQ(report.files[0].tries, 2U);
            EXPECT_EQ(wordFor(report.files.at(1).outcome), "fetched");
            EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", "old"}, {"good.dat", "good"}}));
        });
}

TEST(HostileServer, redirectWithAUserNameIsNotFollowed) {
    inSandbox([] {
        const HostileWorld world("redirect", "http://user:word@127.0.0.1/x");
        const Report report = thermika::fetch::fetch(HostileWorld::request());
        EXPECT_EQ(wordFor(report.files[0].outcome), "failed");
        EXPECT_EQ(contents(kFetched), (Files{{"bad.dat", "old"}, {"good.dat", "good"}}));
    });
}

}  // namespace
