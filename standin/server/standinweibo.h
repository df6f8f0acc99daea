#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// How the microblog part of the stand-in answers; tests switch these to play
// a service that refuses.
struct StandinWeiboSwitches
{
    // Posts are refused (400 with an error object) though the token is good.
    bool refusePosts = false;
    // Every token is refused as expired (401), even one just issued.
    bool rejectTokens = false;
    // The "expires_in" of issued tokens; negative: the redirect carries none.
    int expiresIn = 3600;
};

// The microblog service the share dialog posts to, under "/weibo/" (plain
// HTTP on loopback):
//   oauth2/authorize          a page asking the user to Allow or Deny the
//                             program (client_id, redirect_uri)
//   oauth2/authorize/allow    issues a token and redirects to redirect_uri
//                             with "#access_token=...&expires_in=..."
//   oauth2/authorize/deny     redirects to redirect_uri with
//                             "?error=access_denied"
//   2/statuses/update.json    POST access_token, status: records the post
//                             and answers {"id":N,"text":...}
//   2/statuses/upload.json    the same as a multipart form with the picture
//                             in the part "pic"
class StandinWeibo
{
public:
    struct Post
    {
        std::string token;
        std::string status;
        // A picture post's file name and bytes; empty for a text post.
        std::string pictureName;
        std::string picture;
    };

    explicit StandinWeibo(httplib::Server& server);

    void setSwitches(const StandinWeiboSwitches& switches);
    StandinWeiboSwitches switches() const;
    // The posts accepted so far, oldest first.
    std::vector<Post> posts() const;
    std::vector<std::string> issuedTokens() const;

private:
    void authorizePage(const httplib::Request& request, httplib::Response& response);
    void allow(const httplib::Request& request, httplib::Response& response);
    void deny(const httplib::Request& request, httplib::Response& response);
    void update(const httplib::Request& request, httplib::Response& response);
    void upload(const httplib::Request& request, httplib::Response& response);
    // Records an accepted post and answers it, or answers why not.
    void accept(const Post& post, httplib::Response& response);

    mutable std::mutex m_mutex;
    StandinWeiboSwitches m_switches;
    std::set<std::string> m_tokens;
    std::vector<Post> m_posts;
    int m_nextToken = 1;
};
