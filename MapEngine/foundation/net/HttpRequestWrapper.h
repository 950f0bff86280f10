// The synchronous road's connection: request performs the GET on the caller's thread, and every listener
// call of it has happened when it returns.
#pragma once

#include "foundation/net/HttpJob.h"
#include "foundation/net/NetConnection.h"

class HttpRequestWrapper : public NetConnection {
public:
    HttpRequestWrapper() = default;

    // Also hands the listener to the job: set it before every request, each run uses it up.
    void setListener(NetListener* listener) override;
    // False for a null URL. The wrapper stays alive until the run has ended, even when a listener
    // releases it from one of its calls.
    bool request(const wchar_t* url) override;
    // Stops the run at its next check.
    void cancel() override;

protected:
    ~HttpRequestWrapper() override;

private:
    HttpJob _job;
};
