#include "foundation/net/HttpRequestWrapper.h"

void HttpRequestWrapper::setListener(NetListener* listener) {
    NetConnection::setListener(listener);
    _job.setListener(listener);
}

bool HttpRequestWrapper::request(const wchar_t* url) {
    if (!url) {
        return false;
    }
    // A listener may release this connection from inside onData or onError, while the run still uses
    // the job: the run keeps its own reference.
    retain();
    _job.setHeaderBlock(applyRequestHeaders(_requestHeaders, url));
    _job.runNow(url);
    release();
    return true;
}

void HttpRequestWrapper::cancel() {
    _job.stop();
}

HttpRequestWrapper::~HttpRequestWrapper() {
    cancel();
}
