// The handset's messaging, contacts and telephony as the map program reaches them.
//
// E-mail accounts: the message stores of "\My Documents\Mail\accounts.txt", one a line as
// "Display Name <address>" (a line without "<...>" is a name without address; "#" starts a comment).
// The handset's pseudo-stores may appear too; callers filter them.
//
// Outbox: "\My Documents\Mail\Outbox", where our messaging programs (the mail composer behind
// "tmail.exe", the carriers' composers behind "MMSC.exe" and "KTFMMS.exe") leave what they composed for
// the user to send. Nothing is sent from here.
//
// Contacts: a new contact is a vCard appended to "\My Documents\Contacts\contacts.vcf".
//
// Calls: a voice call is handed to the "tel:" handler named by "tel.handler" in the handset-state file
// (platform/radio.h); without one the request is refused. A started handler is not a placed call.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct MailStore {
    std::wstring name;
    std::wstring address;
};
// 0 and the stores in file order (none when the file is missing); negative when it exists but cannot
// be read.
HRESULT mailStores(std::vector<MailStore>& stores);
std::wstring mailAccountsFile();
std::wstring outboxFolder();
std::wstring contactsFile();

// A header value or vCard text on one line: CR, LF and other control characters become blanks.
std::wstring oneLine(const std::wstring& text);
// A vCard value: backslash, comma and semicolon escaped, line breaks as "\n", other controls dropped.
std::wstring vcardEscape(const std::wstring& text);

// Appends one contact (FN, ADR, TEL in this order); false when the folder or the file cannot be
// written.
bool saveContactCard(const std::wstring& name, const std::wstring& telephone, const std::wstring& address);

// 0 when the call request was handed to the tel: handler; negative when there is none or it did not
// start.
LONG requestVoiceCall(const std::wstring& number);

} // namespace platform
