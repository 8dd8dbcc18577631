#pragma once
// What a send run reads from its front end: the window's controls, the
// command line's inputs, plain values in tests.

#include "sending/Text.h"

#include <cstddef>

namespace httpsms {

// The reads of a run over the eight fields. Each call gives the field's
// content at that moment; the run reads every field afresh where it needs it.
class FieldSource {
  public:
    virtual ~FieldSource() = default;
    virtual Text UserName() = 0;
    virtual Text Password() = 0;
    // The whole text, lines separated by CR LF; read for the completeness
    // check only.
    virtual Text RecipientsText() = 0;
    // The recipients text's lines as FindLines (sending/LineSpans.h) divides
    // them; a line at or past the end is empty. A run reads every line up to
    // four times, so one read must cost what its line costs, not the text.
    virtual std::size_t RecipientLineCount() = 0;
    virtual Text RecipientLine(std::size_t index) = 0;
    virtual Text MessageText() = 0; // line breaks as CR LF
    // The message as it goes to the recipient line `index`, read once for
    // each recipient's request: a front end that fills a text for each
    // recipient gives it here. The window's message is one for every line.
    virtual Text MessageTextFor(std::size_t index) {
        static_cast<void>(index);
        return MessageText();
    }
    virtual Text ProxyHost() = 0;
    virtual int ProxyPort() = 0;
    virtual Text ProxyUserName() = 0;
    virtual Text ProxyPassword() = 0;
};

} // namespace httpsms
