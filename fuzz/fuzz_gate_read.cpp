// Arbitrary data from a gate, in arbitrary pieces, into the connection's read handler: frames
// are taken or dropped, the buffer stays bounded, nothing crashes.
#include "catalogue/TSrvlist.h"
#include "core/Deployment.h"
#include "gate/GateConnection.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

class QuietHost : public zel::GateHost {
public:
    void Print(zel::TMessageType, const QString &) override {}
    void EnableActionButtons() override {}
    void ShowMessage(const QString &, const QString &, bool) override {}
    void CloseForm(zel::GateForm) override {}
    void EnableFormSubmit(zel::GateForm) override {}
    QString PublicIp() override { return {}; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static zel::Globals globals;
    static zel::ServerWhitelist whitelist;
    static QuietHost host;
    static const zel::Deployment deployment = zel::Deployment::Defaults();
    // One connection for all inputs: building one derives the challenge keys, which costs more
    // than most inputs. What an input leaves behind is cleared after it; a half-read challenge
    // cannot be cleared from outside, so it gets a fresh connection.
    static std::unique_ptr<zel::GateConnection> gate;
    if (size == 0)
        return 0;
    if (!gate)
        gate = std::make_unique<zel::GateConnection>(globals, whitelist, host, deployment);
    gate->FNeedTokenID = data[0] & 1;
    const qsizetype piece = data[0] / 2 + 1;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (qsizetype at = 0; at < input.size(); at += piece) {
        gate->ReceiveData(input.sliced(at, std::min(piece, input.size() - at)).toByteArray());
        if (gate->FBufferStr.size() > zel::GateConnection::kMaxBuffer + piece)
            std::abort();
    }
    if (gate->bufferedBytes() != gate->FBufferStr.size()) {
        gate.reset();
    } else {
        gate->FBufferStr.clear();
        gate->FCode = 0;
        gate->FNewAccount.clear();
    }
    return 0;
}
