// curl-bench: libcurl in process as the peer of exchange-bench. One easy
// handle for the run, each post on a new connection that is closed after
// the reply (as the program makes them), with the exchange's header values
// and body; libcurl writes Host and Content-Length itself, so any address
// curl takes will do. --trust FILE names the CA certificates an https
// gateway is checked against.

#include "bench/BenchHarness.h"
#include "bench/BenchRequest.h"

#include <cstdio>
#include <curl/curl.h>
#include <string>

namespace {

using namespace httpsms::bench;

std::size_t KeepBody(char* bytes, std::size_t size, std::size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(bytes, size * count);
    return size * count;
}

class HeaderList {
  public:
    HeaderList() {
        for (const std::string& line :
             {"Content-Type: " + std::string(kContentType), "Accept: " + std::string(kAccept),
              "User-Agent: " + std::string(kUserAgent), std::string("Expect:")}) {
            m_list = curl_slist_append(m_list, line.c_str());
        }
    }
    ~HeaderList() { curl_slist_free_all(m_list); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;

    curl_slist* Get() const { return m_list; }

  private:
    curl_slist* m_list = nullptr;
};

class CurlExchange {
  public:
    CurlExchange(const HarnessOptions& options, const HeaderList& headers)
        : m_handle(curl_easy_init()) {
        if (m_handle == nullptr) {
            return;
        }
        curl_easy_setopt(m_handle, CURLOPT_URL, options.url.c_str());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDS, kBenchBody.data());
        curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(kBenchBody.size()));
        // "Expect:" in the list keeps libcurl from adding Expect.
        curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, headers.Get());
        curl_easy_setopt(m_handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(m_handle, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(m_handle, CURLOPT_FORBID_REUSE, 1L);
        // No proxy from the environment: the gateway is on this machine.
        curl_easy_setopt(m_handle, CURLOPT_PROXY, "");
        curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
        curl_easy_setopt(m_handle, CURLOPT_TIMEOUT_MS, 30000L);
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &KeepBody);
        curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, &m_reply);
        if (!options.trustFile.empty()) {
            curl_easy_setopt(m_handle, CURLOPT_CAINFO, options.trustFile.c_str());
        }
    }
    ~CurlExchange() { curl_easy_cleanup(m_handle); }
    CurlExchange(const CurlExchange&) = delete;
    CurlExchange& operator=(const CurlExchange&) = delete;

    bool Ready() const { return m_handle != nullptr; }

    bool operator()() {
        m_reply.clear();
        const CURLcode result = curl_easy_perform(m_handle);
        if (result != CURLE_OK) {
            m_noteFailure(curl_easy_strerror(result));
            return false;
        }
        long status = 0;
        curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200 || m_reply != kBenchReplyText) {
            m_noteFailure("unexpected reply");
            return false;
        }
        return true;
    }

  private:
    CURL* m_handle;
    std::string m_reply;
    FirstFailureNote m_noteFailure{"curl-bench"};
};

} // namespace

int main(int argc, char** argv) {
    const HarnessOptions options = ParseHarnessOptions(argc, argv, "libcurl", true);
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::fprintf(stderr, "curl-bench: libcurl did not start\n");
        return 2;
    }
    int code = 2;
    {
        HeaderList headers;
        CurlExchange one(options, headers);
        if (one.Ready()) {
            code = ReportFigures(options, RunTimedLoop(options, one));
        }
    }
    curl_global_cleanup();
    return code;
}
