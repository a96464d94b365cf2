// The console's calls: sign-in, the session cookie, the CSRF token every change needs, its pages,
// and the catalog's changes (edit, order, remove, upload).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/server/ConsoleFixture.h"
#include "support/server/TestServer.h"

using namespace QuenbyServer;

namespace {

// Reads in binary so that two readings compare byte for byte. A file that cannot be opened gives
// an empty string and no error.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

// Holds one signed-in session per test, made only when the first change needs it. Tests about
// sessions themselves call SignedIn and pass the headers by hand, so that they can leave out or
// mix up the cookie and the token.
class ConsoleHandlersTest : public ConsoleFixture {
protected:
    // A change by a signed-in operator.
    HttpResponse Change(const std::string& call, const std::string& body,
                        const std::string& contentType = "application/json") {
        // An empty cookie means that this test has not signed in yet. The first change signs in,
        // and later ones reuse the pair, so a run of changes belongs to one session.
        if (m_cookie.empty()) {
            std::tie(m_cookie, m_csrf) = SignedIn();
        }
        // A change needs both headers: the cookie names the session and the token must be that
        // session's own. With either one missing the answer would be 401 or 403, and the test
        // would never reach the call it is about.
        return m_console.Handle(Request("POST", "/console/api/" + call,
                                        {{"Cookie", m_cookie}, {"X-CSRF-Token", m_csrf}, {"Content-Type", contentType}},
                                        body));
    }

    // Reads the live catalog in its listing order, not the file on disk, so one comparison shows
    // both the order and which contents are left.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& content : m_catalog.Current().catalog->Listing()) {
            names.push_back(content["name"]);
        }
        return names;
    }

    // Set together with m_csrf by Change. The two must come from the same sign-in, since a token
    // of another session is refused.
    std::string m_cookie;
    std::string m_csrf;
};

TEST_F(ConsoleHandlersTest, SignInSetsAStrictCookieAndAnswersTheCsrfToken) {
    const HttpResponse response = SignIn("secret");
    ASSERT_EQ(response.status, 200);
    const std::string cookie = HeaderOf(response, "Set-Cookie");
    EXPECT_TRUE(cookie.starts_with("quenby_console=")) << cookie;
    // HttpOnly keeps the cookie from the page's scripts, Secure keeps it off plain HTTP,
    // SameSite=Strict keeps it out of requests started by other sites, and the path keeps the
    // browser from sending it with calls outside the console.
    for (const char* attribute : {"; HttpOnly", "; Secure", "; SameSite=Strict", "; Path=/console/"}) {
        EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
    }
    // The conversion to a string throws when the member is missing or of another type, so a
    // malformed answer fails the test here.
    const std::string csrf = BodyOf(response)["data"]["csrf_token"];
    EXPECT_EQ(cookie.find(csrf), std::string::npos) << "the CSRF token is not the session token";
    // Sends back only what a browser would, the name=value part before the first semicolon. The
    // foreign cookie in front shows that the session is found among several cookies, not only at
    // the start of the header.
    const HttpResponse session = m_console.Handle(
        Request("GET", "/console/api/session", {{"Cookie", "a=b; " + cookie.substr(0, cookie.find(';'))}}));
    EXPECT_EQ(session.status, 200);
    // The session call repeats the token of the sign-in, so a reloaded page that has only its
    // cookie can get it again.
    EXPECT_EQ(BodyOf(session)["data"]["csrf_token"], csrf);
}

TEST_F(ConsoleHandlersTest, RefusesBadSignIns) {
    // 401 is for a well-formed request whose password does not match, including one that differs
    // only in case and an empty one. A password that is no text, a body that is no object and
    // broken JSON give 400. The form body holds the right password and is still refused for its
    // type, which a plain HTML form could send from any site.
    const struct {
        const char* contentType;
        std::string body;
        int status;
    } cases[] = {
        {"application/json", R"({"password":"Secret"})", 401},
        {"application/json", R"({"password":""})", 401},
        {"application/json", R"({"password":7})", 400},
        {"application/json", R"(["secret"])", 400},
        {"application/json", "{", 400},
        {"application/x-www-form-urlencoded", "password=secret", 415},
    };
    for (const auto& attempt : cases) {
        const HttpResponse response = m_console.Handle(
            Request("POST", "/console/api/sign-in", {{"Content-Type", attempt.contentType}}, attempt.body));
        EXPECT_EQ(response.status, attempt.status) << attempt.body;
        // A refused sign-in must not hand out a cookie, whatever the reason for the refusal.
        EXPECT_EQ(HeaderOf(response, "Set-Cookie"), "") << attempt.body;
        EXPECT_EQ(BodyOf(response)["status"], "ERROR") << attempt.body;
    }
}

TEST_F(ConsoleHandlersTest, ChangesNeedTheSessionAndItsCsrfToken) {
    // Two sessions at once, so that a token that is valid, but for the other session, can be tried
    // with the first cookie.
    const auto [cookie, csrf] = SignedIn();
    const auto [otherCookie, otherCsrf] = SignedIn();
    // Without a known session the answer is 401, even when the token is a real one. With a known
    // session it is 403 for a token that is missing, empty, from the other session or short of its
    // first character, so a near match does not count.
    const struct {
        std::vector<std::pair<std::string, std::string>> headers;
        int status;
    } cases[] = {
        {{}, 401},
        {{{"X-CSRF-Token", csrf}}, 401},
        {{{"Cookie", "quenby_console=0123"}, {"X-CSRF-Token", csrf}}, 401},
        {{{"Cookie", cookie}}, 403},
        {{{"Cookie", cookie}, {"X-CSRF-Token", ""}}, 403},
        {{{"Cookie", cookie}, {"X-CSRF-Token", otherCsrf}}, 403},
        {{{"Cookie", cookie}, {"X-CSRF-Token", csrf.substr(1)}}, 403},
    };
    const std::string before = Slurp(m_content.Dir() / "catalog.json");
    for (const char* path : {"/console/api/sign-out", "/console/api/catalog/edit", "/console/api/catalog/order",
                             "/console/api/catalog/remove", "/console/api/films"}) {
        // Taken by copy: two headers are added for each request, and the table is used again for
        // the next path.
        for (auto attempt : cases) {
            attempt.headers.emplace_back("Content-Type", "application/json");
            attempt.headers.emplace_back("X-File-Name", "film.mp4");
            // One body carries members for all the calls, and the file name is a plain one, so the
            // expected 401 or 403 can only come from the session check, which must run before the
            // call looks at its input.
            const HttpRequest request = Request("POST", path, attempt.headers, R"({"id":1,"name":"Changed","ids":[]})");
            EXPECT_EQ(m_console.Handle(request).status, attempt.status) << path;
            const HttpsEngine::BodyPlan plan = m_console.PlanBody(request);
            // Only the upload has to be refused at the planning stage. For the other paths Handle
            // gives the refusal, as checked above.
            if (request.path == "/console/api/films") {
                ASSERT_TRUE(plan.refusal) << "an upload without its session is refused before its body is read";
                EXPECT_EQ(plan.refusal->status, attempt.status);
            }
        }
    }
    EXPECT_EQ(Slurp(m_content.Dir() / "catalog.json"), before);
    // The refused attempts included sign-outs with this very cookie, so a 200 here shows that none
    // of them ended the session.
    EXPECT_EQ(m_console.Handle(Request("GET", "/console/api/session", {{"Cookie", cookie}})).status, 200)
        << "the refused changes left the session as it was";
    const HttpResponse out =
        m_console.Handle(Request("POST", "/console/api/sign-out", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}}));
    EXPECT_EQ(out.status, 200);
    // Max-Age=0 makes the browser drop its cookie. The next check shows that the server has
    // forgotten the session as well, so sending the old cookie again does not help.
    EXPECT_NE(HeaderOf(out, "Set-Cookie").find("Max-Age=0"), std::string::npos);
    EXPECT_EQ(m_console.Handle(Request("GET", "/console/api/session", {{"Cookie", cookie}})).status, 401);
    // Signing out ends one session only; the operator's other one goes on.
    EXPECT_EQ(m_console.Handle(Request("GET", "/console/api/session", {{"Cookie", otherCookie}})).status, 200);
}

TEST_F(ConsoleHandlersTest, ListsTheCatalogToASignedInOperatorOnly) {
    EXPECT_EQ(m_console.Handle(Request("GET", "/console/api/catalog")).status, 401);
    const auto [cookie, csrf] = SignedIn();
    const HttpResponse listing = m_console.Handle(Request("GET", "/console/api/catalog", {{"Cookie", cookie}}));
    ASSERT_EQ(listing.status, 200);
    const auto contents = BodyOf(listing)["data"]["contents"];
    ASSERT_EQ(contents.size(), m_catalog.Current().catalog->Size());
    EXPECT_EQ(contents[0]["id"], 1);
    EXPECT_EQ(contents[0]["name"], "Night Train");
    EXPECT_EQ(contents[0]["view"], "flat");
    // A content without votes has a mean of 0.0, not null, so the page can read a number in every
    // case.
    EXPECT_EQ(contents[0]["votes"], (nlohmann::json{{"total", 0}, {"mean", 0.0}}));

    // The vote goes straight into the store, past the console. The second listing must therefore
    // read the votes anew and not repeat those of the first.
    const int device = m_store->RegisterDevice("imei-1", "Headset 1");
    m_store->CastVote(device, 2, 4);
    const auto voted =
        BodyOf(m_console.Handle(Request("GET", "/console/api/catalog", {{"Cookie", cookie}})))["data"]["contents"];
    EXPECT_EQ(voted[1]["votes"]["total"], 1);
    // Four stars of five are 4 / 5 = 0.8. The tolerance allows for rounding in the stored or
    // computed mean.
    EXPECT_NEAR(voted[1]["votes"]["mean"].get<double>(), 0.8, 1e-9);
    EXPECT_EQ(voted[0]["votes"]["total"], 0);
}

TEST_F(ConsoleHandlersTest, ServesItsPages) {
    // No request here has a cookie: the pages are served before anyone signs in. The address
    // without its final slash is redirected, a name that is no page gives 404, and a wrong method
    // gives 405, both of these with a JSON body like the calls' errors.
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* type;
    } cases[] = {
        {"GET", "/console/", 200, "text/html; charset=utf-8"},
        {"GET", "/console/index.html", 200, "text/html; charset=utf-8"},
        {"HEAD", "/console/console.js", 200, "text/javascript; charset=utf-8"},
        {"GET", "/console/console.css", 200, "text/css; charset=utf-8"},
        {"GET", "/console", 301, "text/plain; charset=utf-8"},
        {"GET", "/console/embed.cmake", 404, "application/json"},
        {"POST", "/console/", 405, "application/json"},
    };
    for (const auto& page : cases) {
        const HttpResponse response = m_console.Handle(Request(page.method, page.path));
        EXPECT_EQ(response.status, page.status) << page.path;
        EXPECT_EQ(HeaderOf(response, "Content-Type"), page.type) << page.path;
    }
    const HttpResponse index = m_console.Handle(Request("GET", "/console/"));
    // The page must name the script that the table above found under /console/console.js.
    EXPECT_NE(index.body->find("console.js"), std::string::npos);
}

TEST_F(ConsoleHandlersTest, EditsReordersAndRemovesContentsAtOnce) {
    // The steps of this test build on each other: the new name given here is looked for again
    // after the reordering and after the removals.
    const HttpResponse edited =
        Change("catalog/edit", R"({"id":1,"name":"Day Train","info":"By day.","tags":["#day"],"view":"mono360"})");
    ASSERT_EQ(edited.status, 200) << *edited.body;
    EXPECT_EQ(BodyOf(edited)["data"]["contents"][0]["name"], "Day Train");
    const auto first = m_catalog.Current().catalog->Listing()[0];
    EXPECT_EQ(first["name"], "Day Train") << "the live catalog took the change without waiting for its watcher";
    EXPECT_EQ(first["info"], "By day.");
    // array() makes this a list of one for certain; bare braces around a single text may be read
    // as the text itself.
    EXPECT_EQ(first["tags"], nlohmann::ordered_json::array({"#day"}));
    EXPECT_EQ(first["view"], "mono360");

    // An order names every content exactly once. Here 1 to 4 are turned round, so the edited
    // content 1 comes last.
    ASSERT_EQ(Change("catalog/order", R"({"ids":[4,3,2,1]})").status, 200);
    EXPECT_EQ(Names(),
              (std::vector<std::string>{"Poster", "Alpine Ridge", "Harbour Lights (Director's Cut)", "Day Train"}));

    // Content 3 shares its thumbnail with content 1; content 4 is its own thumbnail.
    ASSERT_EQ(Change("catalog/remove", R"({"id":3})").status, 200);
    // Removing a content deletes its film from the disk too, but the thumbnail must stay while
    // content 1 still shows it.
    EXPECT_FALSE(std::filesystem::exists(m_content.MediaFile("films/alpine.mp4")));
    EXPECT_TRUE(std::filesystem::exists(m_content.MediaFile(TestContent::kThumbnail)));
    ASSERT_EQ(Change("catalog/remove", R"({"id":4})").status, 200);
    // Media and thumbnail are the same path here, so the removal has to cope with one file that is
    // listed twice.
    EXPECT_FALSE(std::filesystem::exists(m_content.MediaFile("posters/poster(1).jpg")));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Harbour Lights (Director's Cut)", "Day Train"}));
}

TEST_F(ConsoleHandlersTest, RefusesBadChangesAndKeepsTheCatalog) {
    // A well-formed id that the catalog lacks gives 404, while an id that is zero, negative, a
    // text, a fraction or missing gives 400. An order may not leave out a content or repeat one:
    // [1,2,3,3] has the right length and still fails. The members media and owner_id are refused,
    // not silently ignored, so an edit cannot point a content at another file.
    const struct {
        const char* call;
        std::string body;
        int status;
    } cases[] = {
        {"catalog/edit", R"({"id":99,"name":"X"})", 404},
        {"catalog/edit", R"({"id":0,"name":"X"})", 400},
        {"catalog/edit", R"({"id":"1","name":"X"})", 400},
        {"catalog/edit", R"({"id":1.5,"name":"X"})", 400},
        {"catalog/edit", R"({"name":"X"})", 400},
        {"catalog/edit", R"([1])", 400},
        {"catalog/edit", R"({"id":1,"name":" "})", 400},
        {"catalog/edit", R"({"id":1,"name":7})", 400},
        {"catalog/edit", R"({"id":1,"name":")" + std::string(501, 'x') + R"("})", 400},
        {"catalog/edit", R"({"id":1,"tags":["#a b"]})", 400},
        {"catalog/edit", R"({"id":1,"tags":"#a"})", 400},
        {"catalog/edit", R"({"id":1,"view":"sideways"})", 400},
        {"catalog/edit", R"({"id":1,"media":"../../etc/passwd"})", 400},
        {"catalog/edit", R"({"id":1,"owner_id":153})", 400},
        {"catalog/edit", "{", 400},
        {"catalog/order", R"({"ids":[1,2,3]})", 400},
        {"catalog/order", R"({"ids":[1,2,3,3]})", 400},
        {"catalog/order", R"({"ids":[1,2,3,4,99]})", 404},
        {"catalog/order", R"({"ids":"1,2,3,4"})", 400},
        {"catalog/remove", R"({"id":99})", 404},
        {"catalog/remove", R"({"id":-1})", 400},
        {"catalog/rename", R"({"id":1})", 404},
    };
    const std::string before = Slurp(m_content.Dir() / "catalog.json");
    for (const auto& change : cases) {
        // The session and the token are valid in each round, so the status comes from the call and
        // its body alone.
        const HttpResponse response = Change(change.call, change.body);
        EXPECT_EQ(response.status, change.status) << change.call << " " << change.body;
        EXPECT_EQ(BodyOf(response)["status"], "ERROR") << change.call << " " << change.body;
    }
    // The body would be a valid edit; the content type alone is the reason for the refusal.
    EXPECT_EQ(Change("catalog/edit", R"({"id":1,"name":"X"})", "text/plain").status, 415);
    EXPECT_EQ(Slurp(m_content.Dir() / "catalog.json"), before);
    // This is the film of content 3. The refused removals must leave the media files alone as well
    // as the catalog.
    EXPECT_TRUE(std::filesystem::exists(m_content.MediaFile("films/alpine.mp4")));
}

TEST_F(ConsoleHandlersTest, AnUploadGoesToAFileOnlyWithAPlainName) {
    const auto [cookie, csrf] = SignedIn();
    // Cookie and token get captures of their own because not every compiler lets a lambda capture
    // structured bindings directly.
    const auto plan = [&, cookie = cookie, csrf = csrf](const std::string& name) {
        return m_console.PlanBody(
            Request("POST", "/console/api/films", {{"Cookie", cookie}, {"X-CSRF-Token", csrf}, {"X-File-Name", name}}));
    };
    // The header is percent-encoded UTF-8: %C3%A9 is é and %20 a space, so the name is "Café
    // 360.mp4". Letters beyond ASCII and spaces are allowed.
    const HttpsEngine::BodyPlan taken = plan("Caf%C3%A9%20360.mp4");
    EXPECT_FALSE(taken.refusal);
    EXPECT_EQ(taken.uploadFolder, m_content.Dir() / ".uploads");
    // 1u << 20 is 1,048,576 bytes.
    EXPECT_EQ(taken.uploadLimit, 1u << 20);
    // The rules apply to the decoded name: %2F and %5C turn into slashes, %0A into a line break,
    // %00 into a zero byte, and %FF is not valid UTF-8. Empty names, names with a leading dot and
    // one of 256 characters are refused as well.
    for (const std::string& name :
         std::vector<std::string>{"", ".hidden.mp4", "..", "..%2F..%2Fcatalog.json", "a%2Fb.mp4", "a%5Cb.mp4",
                                  "a%0Ab.mp4", "a%00b.mp4", "%FF.mp4", std::string(256, 'x')}) {
        const HttpsEngine::BodyPlan refused = plan(name);
        // An assertion, not an expectation, since the next line reads the refusal and needs it to
        // be there.
        ASSERT_TRUE(refused.refusal) << name;
        EXPECT_EQ(refused.refusal->status, 400) << name;
    }
    for (const auto& [method, path] : {std::pair{"POST", "/console/api/catalog/edit"},
                                       {"GET", "/console/api/films"},
                                       {"POST", "/console/api/sign-in"}}) {
        // These requests have no session, yet the plan does not refuse them: their bodies stay in
        // memory, and Handle decides. A GET on the films path is no upload either.
        const HttpsEngine::BodyPlan inMemory = m_console.PlanBody(Request(method, path));
        EXPECT_FALSE(inMemory.refusal) << path;
        EXPECT_TRUE(inMemory.uploadFolder.empty()) << path;
    }
}

TEST(ConsoleOverHttps, SignsInBesideAnUnchangedPlayerApi) {
    TestContent content;
    // Saved before the server starts, so that the sign-in below has a password to match.
    OperatorPassword::Save(content.Dir() / "operator-password", "secret");
    TestServer server(content);
    TestClient client = server.Client();
    // A 401, not a 404, shows that the server passes console paths on to the console.
    EXPECT_EQ(client.Get("/console/api/session").status, 401);
    const HttpAnswer signIn = client.Post("/console/api/sign-in", R"({"password":"secret"})", "application/json");
    ASSERT_EQ(signIn.status, 200) << signIn.body;
    const std::string cookie = signIn.Header("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly; Secure; SameSite=Strict"), std::string::npos) << cookie;
    const HttpAnswer session = client.Get("/console/api/session", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    EXPECT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.Json()["data"]["csrf_token"], signIn.Json()["data"]["csrf_token"]);
    EXPECT_EQ(client.Get("/console/").status, 200);
    // The player's call has neither cookie nor token and must still be answered.
    const HttpAnswer contents = client.PostJson("/contents/api", R"({"request_type":"list","data":{"owner_id":152}})");
    EXPECT_EQ(contents.status, 200) << contents.body;
}

}  // namespace
