// Arbitrary data from a gate, in arbitrary pieces, into the connection's read handler: frames
// are taken or dropped, the buffer stays bounded, nothing crashes.
#include "catalogue/TSrvlist.h"
#include "core/Deployment.h"
#include "gate/GateConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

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
    if (size == 0)
        return 0;
    zel::GateConnection gate(globals, whitelist, host, deployment);
    gate.FNeedTokenID = data[0] & 1;
    const qsizetype piece = data[0] / 2 + 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (qsizetype at = 0; at < input.size(); at += piece) {
        gate.ReceiveData(input.mid(at, piece));
        if (gate.FBufferStr.size() > zel::GateConnection::kMaxBuffer + piece)
            std::abort();
    }
    return 0;
}
