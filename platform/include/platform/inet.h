// The handset's internet functions: sessions, URL and HTTP request handles, header queries, body reads,
// URL cracking and canonicalisation, options and the process-wide cookie store.
//
// Rules that callers rely on (they hold as on the handset):
// - calls are synchronous: HttpSendRequestW and InternetOpenUrlW return once the final answer's status and
//   headers are in (redirects are followed), InternetReadFile blocks until its buffer is full or the body
//   has ended;
// - a session opened "direct" never uses a proxy, whatever the environment says;
// - https certificates and host names are always verified;
// - closing a handle that another thread is using aborts that call (it fails with
//   ERROR_INTERNET_OPERATION_CANCELLED); closing a parent aborts the calls on its children; closing a
//   closed or unknown handle fails quietly (FALSE, ERROR_INVALID_HANDLE);
// - the receive and send time-outs bound the inactivity of a transfer (no byte moved for that long), the
//   connect time-out the making of the connection; a handle takes the values its parent had when it was
//   made;
// - cookies set by InternetSetCookieW or by an answer's Set-Cookie are sent by later requests of every
//   session of the process whose URL they match;
// - a body that ends before its announced length, or a connection cut inside a chunked body, makes the
//   read fail (after the bytes that did arrive).
// Only http and https are served; other schemes fail with ERROR_INTERNET_UNRECOGNIZED_SCHEME.
#pragma once

#include "platform/types.h"

typedef LPVOID HINTERNET;
typedef WORD INTERNET_PORT;

// ---- errors -------------------------------------------------------------------------------------------
#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_OUT_OF_HANDLES 12001L
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_INVALID_OPTION 12009L
#define ERROR_INTERNET_BAD_OPTION_LENGTH 12010L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_INCORRECT_HANDLE_STATE 12019L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_INTERNET_SEC_CERT_DATE_INVALID 12037L
#define ERROR_INTERNET_SEC_CERT_CN_INVALID 12038L
#define ERROR_INTERNET_INVALID_CA 12045L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_INVALID_HEADER 12153L
#define ERROR_HTTP_INVALID_QUERY_REQUEST 12154L
#define ERROR_HTTP_HEADER_ALREADY_EXISTS 12155L
#define ERROR_HTTP_REDIRECT_FAILED 12156L
#define ERROR_INTERNET_SECURE_FAILURE 12175L

// ---- sessions and connections -------------------------------------------------------------------------
#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_SERVICE_FTP 1
#define INTERNET_SERVICE_GOPHER 2
#define INTERNET_SERVICE_HTTP 3

#define INTERNET_INVALID_PORT_NUMBER 0
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443

// Request flags.
#define INTERNET_FLAG_RELOAD 0x80000000
#define INTERNET_FLAG_RAW_DATA 0x40000000
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_ASYNC 0x10000000
#define INTERNET_FLAG_PASSIVE 0x08000000
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_MAKE_PERSISTENT 0x02000000
#define INTERNET_FLAG_SECURE 0x00800000
#define INTERNET_FLAG_KEEP_CONNECTION 0x00400000
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000
#define INTERNET_FLAG_NO_COOKIES 0x00080000
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100

// Sessions are opened with these defaults, in ms.
#define KIVO_INTERNET_DEFAULT_CONNECT_TIMEOUT 60000
#define KIVO_INTERNET_DEFAULT_SEND_TIMEOUT 30000
#define KIVO_INTERNET_DEFAULT_RECEIVE_TIMEOUT 30000

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
// Opens an http or https URL on a session: sends a GET with the agent, the extra header lines (length -1:
// up to the terminator) and the matching cookies, and returns once the answer's headers are in; null on a
// bad URL, an unknown scheme, a failed name lookup, connection, certificate check or time-out.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// No network traffic: the connection only names the host, port and service (HTTP only).
HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
BOOL InternetCloseHandle(HINTERNET handle);

// ---- options ------------------------------------------------------------------------------------------
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
#define INTERNET_OPTION_DATA_SEND_TIMEOUT 7
#define INTERNET_OPTION_DATA_RECEIVE_TIMEOUT 8
#define INTERNET_OPTION_MAX_CONNS_PER_SERVER 73
#define INTERNET_OPTION_MAX_CONNS_PER_1_0_SERVER 74
// The layer's own limits on a slow server, which the handset's time-outs do not catch (each byte in time,
// but too few of them): a call fails with ERROR_INTERNET_TIMEOUT when, once connected, fewer than MIN_RATE
// bytes per second moved over a whole MIN_RATE_WINDOW (ms) while it waited, or when the exchange has
// lasted DEADLINE ms since it was sent. 0 (the default) turns each off.
#define KIVO_INTERNET_OPTION_MIN_RATE 0x4B490001
#define KIVO_INTERNET_OPTION_MIN_RATE_WINDOW 0x4B490002
#define KIVO_INTERNET_OPTION_DEADLINE 0x4B490003

// Time-outs, limits and connection limits take one DWORD (length 4). The time-outs and limits apply to
// calls made after the change; the connection limit is accepted and kept (each request here uses its own
// connection).
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
BOOL InternetQueryOptionW(HINTERNET handle, DWORD option, LPVOID buffer, LPDWORD bufferLength);

// ---- HTTP requests ------------------------------------------------------------------------------------
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version,
                           LPCWSTR referrer, LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);

#define HTTP_ADDREQ_INDEX_MASK 0x0000FFFF
#define HTTP_ADDREQ_FLAGS_MASK 0xFFFF0000
#define HTTP_ADDREQ_FLAG_ADD_IF_NEW 0x10000000
#define HTTP_ADDREQ_FLAG_ADD 0x20000000
#define HTTP_ADDREQ_FLAG_COALESCE 0x40000000
#define HTTP_ADDREQ_FLAG_REPLACE 0x80000000
// Header lines separated by CR LF (length -1: up to the terminator). ADD_IF_NEW skips (and fails with
// ERROR_HTTP_HEADER_ALREADY_EXISTS on) a name already present; REPLACE replaces it, or removes it when the
// value is empty; names compare without regard to case.
BOOL HttpAddRequestHeadersW(HINTERNET request, LPCWSTR headers, DWORD headersLength, DWORD modifiers);
// Connects, sends the request (extra header lines and an optional body) and reads the answer's headers.
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional,
                      DWORD optionalLength);

typedef struct _INTERNET_BUFFERSW {
    DWORD dwStructSize;
    struct _INTERNET_BUFFERSW* Next;
    LPCWSTR lpcszHeader;
    DWORD dwHeadersLength;
    DWORD dwHeadersTotal;
    LPVOID lpvBuffer;
    DWORD dwBufferLength;
    DWORD dwBufferTotal;
    DWORD dwOffsetLow;
    DWORD dwOffsetHigh;
} INTERNET_BUFFERSW, *LPINTERNET_BUFFERSW;
#define HSR_ASYNC 0x00000001
#define HSR_SYNC 0x00000004
#define HSR_USE_CONTEXT 0x00000008
#define HSR_INITIATE 0x00000008
#define HSR_DOWNLOAD 0x00000010
#define HSR_CHUNKED 0x00000020
// A streamed send: HttpSendRequestExW takes the headers and the body's announced total, HttpEndRequestW
// sends the request and reads the answer's headers. The body is what the buffers record carries; a
// record that announces more than it carries fails at HttpEndRequestW (the layer has no way to write the
// rest), so nothing short is ever sent as a whole body.
BOOL HttpSendRequestExW(HINTERNET request, LPINTERNET_BUFFERSW buffersIn, LPINTERNET_BUFFERSW buffersOut,
                        DWORD flags, DWORD_PTR context);
BOOL HttpEndRequestW(HINTERNET request, LPINTERNET_BUFFERSW buffersOut, DWORD flags, DWORD_PTR context);

// ---- answers ------------------------------------------------------------------------------------------
#define HTTP_QUERY_MIME_VERSION 0
#define HTTP_QUERY_CONTENT_TYPE 1
#define HTTP_QUERY_CONTENT_TRANSFER_ENCODING 2
#define HTTP_QUERY_CONTENT_ID 3
#define HTTP_QUERY_CONTENT_DESCRIPTION 4
#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_CONTENT_LANGUAGE 6
#define HTTP_QUERY_ALLOW 7
#define HTTP_QUERY_PUBLIC 8
#define HTTP_QUERY_DATE 9
#define HTTP_QUERY_EXPIRES 10
#define HTTP_QUERY_LAST_MODIFIED 11
#define HTTP_QUERY_VERSION 18
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS 21
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_CONNECTION 23
#define HTTP_QUERY_CONTENT_ENCODING 29
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_SERVER 37
#define HTTP_QUERY_SET_COOKIE 43
#define HTTP_QUERY_CACHE_CONTROL 49
#define HTTP_QUERY_ETAG 54
#define HTTP_QUERY_TRANSFER_ENCODING 63
#define HTTP_QUERY_CUSTOM 65535
#define HTTP_QUERY_MODIFIER_FLAGS_MASK 0xF0000000
#define HTTP_QUERY_HEADER_MASK 0x0000FFFF
#define HTTP_QUERY_FLAG_REQUEST_HEADERS 0x80000000
#define HTTP_QUERY_FLAG_SYSTEMTIME 0x40000000
#define HTTP_QUERY_FLAG_NUMBER 0x20000000

// The final answer's headers. Text: the buffer length is in bytes; on success it is set to the bytes
// written without the terminator; when the buffer is short the call fails with ERROR_INSUFFICIENT_BUFFER
// and the length says how many bytes (terminator included) are needed. FLAG_NUMBER writes one DWORD
// (ERROR_HTTP_INVALID_HEADER when the value is no 32-bit number). A missing header fails with
// ERROR_HTTP_HEADER_NOT_FOUND. The index, when given, picks among repeated headers and is advanced.
// RAW_HEADERS_CRLF is the status line and every header line as received, each ended by CR LF, then an
// empty line. HTTP_QUERY_CUSTOM takes the header's name in the buffer. SYSTEMTIME and request headers
// are not served (ERROR_HTTP_INVALID_QUERY_REQUEST).
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Blocks until the buffer is full, the body has ended (fewer bytes, 0 at the end) or the transfer failed
// (FALSE; the bytes that arrived before a failure are answered first).
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead);

// ---- URLs ---------------------------------------------------------------------------------------------
typedef enum {
    INTERNET_SCHEME_PARTIAL = -2,
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_DEFAULT = 0,
    INTERNET_SCHEME_FTP,
    INTERNET_SCHEME_GOPHER,
    INTERNET_SCHEME_HTTP,
    INTERNET_SCHEME_HTTPS,
    INTERNET_SCHEME_FILE,
    INTERNET_SCHEME_NEWS,
    INTERNET_SCHEME_MAILTO,
    INTERNET_SCHEME_SOCKS,
    INTERNET_SCHEME_JAVASCRIPT,
    INTERNET_SCHEME_VBSCRIPT,
    INTERNET_SCHEME_RES,
} INTERNET_SCHEME;

typedef struct {
    DWORD dwStructSize;
    LPWSTR lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    LPWSTR lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort;
    LPWSTR lpszUserName;
    DWORD dwUserNameLength;
    LPWSTR lpszPassword;
    DWORD dwPasswordLength;
    LPWSTR lpszUrlPath;
    DWORD dwUrlPathLength;
    LPWSTR lpszExtraInfo;
    DWORD dwExtraInfoLength;
} URL_COMPONENTSW, *LPURL_COMPONENTSW;

#define ICU_ESCAPE 0x80000000
#define ICU_USERNAME 0x40000000
#define ICU_NO_ENCODE 0x20000000
#define ICU_DECODE 0x10000000
#define ICU_NO_META 0x08000000
#define ICU_ENCODE_SPACES_ONLY 0x04000000
#define ICU_BROWSER_MODE 0x02000000
#define ICU_ENCODE_PERCENT 0x00001000

// Splits a URL (length 0: terminated). For each part: a buffer and its length in characters gets a
// terminated copy (the length becomes the characters written; a short buffer fails with
// ERROR_INSUFFICIENT_BUFFER); a null pointer with a non-zero length gets a pointer into the URL and the
// part's length; a zero length asks for nothing. Without an extra-information part the query and
// fragment stay with the path. The port is the URL's, else the scheme's default. ICU_ESCAPE and
// ICU_DECODE are not served (ERROR_INVALID_PARAMETER).
BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSW components);
// Canonical form of a URL: "." and ".." segments removed (unless ICU_NO_META), unsafe characters (blanks,
// controls, non-ASCII as UTF-8, and <>"{}|\^`) percent-encoded (only blanks with ICU_ENCODE_SPACES_ONLY,
// none with ICU_NO_ENCODE; "%" too with ICU_ENCODE_PERCENT), escapes decoded first with ICU_DECODE. In
// ICU_BROWSER_MODE what follows the first "?" or "#" is left as it is; otherwise it is encoded too and
// trailing blanks are removed. The length is in characters: the size of the buffer in, the characters
// written without the terminator out; a short buffer fails with ERROR_INSUFFICIENT_BUFFER and the length
// gives the size needed, terminator included.
BOOL InternetCanonicalizeUrlW(LPCWSTR url, LPWSTR buffer, LPDWORD bufferLength, DWORD flags);

// ---- cookies ------------------------------------------------------------------------------------------
// data is "value" (with a name) or "name=value", followed by "; attribute" parts: expires=DATE,
// max-age=SECONDS, domain=, path=, secure, httponly. Without expires or max-age the cookie lives for the
// run. Without a domain it is sent to the URL's host only; a domain the URL's host does not belong to is
// refused. Without a path it belongs to the URL path's folder. An expiry in the past deletes the cookie.
BOOL InternetSetCookieW(LPCWSTR url, LPCWSTR cookieName, LPCWSTR cookieData);
// The "name=value; name=value" text the request to url would send (only the named cookie when a name is
// given); ERROR_NO_MORE_ITEMS when none matches. Sizes in characters, as InternetCanonicalizeUrlW.
BOOL InternetGetCookieW(LPCWSTR url, LPCWSTR cookieName, LPWSTR cookieData, LPDWORD size);
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif

namespace platform {

// Tests: forgets every cookie of the process.
void clearInternetCookies();
// Tests: how many internet handles are open now (handles not yet closed by InternetCloseHandle).
int openInternetHandleCount();

} // namespace platform
