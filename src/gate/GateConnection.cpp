/*
 * Runs one TCP connection to a login gate at a time. A server pick (ConnectServer from the tree,
 * ConnectCombo from the combo) copies the item's values into the shared Globals, sets the message
 * coder's key and opens the socket. Socket signals then drive onConnected, onDisconnected and
 * onError, which report through GateHost and re-enable its buttons. Incoming bytes go through
 * ReceiveData: the first frame after each open is the challenge, which is answered once, and later
 * frames are split by ExtractFrame and dispatched by HandleGateMessage.
 */
#include "gate/GateConnection.h"

#include "catalogue/TServerInfo.h"
#include "core/Deployment.h"
#include "core/Log.h"
#include "core/StrToInt.h"
#include "core/ZelError.h"
#include "platform/AnsiCodec.h"
#include "platform/HostName.h"

#include <QDateTime>

namespace zel {

TServerConnectInfo &TServerConnectList::AddDomain(const QString &domain)
{
    // FList is a std::list, so the reference returned here stays valid when later domains are
    // added.
    FList.push_back(TServerConnectInfo{});
    FList.back().FDomain = domain;
    return FList.back();
}

TServerConnectInfo *TServerConnectList::GetServer(const QString &address)
{
    // Matches either the host name or its resolved address; the first match wins.
    for (TServerConnectInfo &info : FList)
        if (info.FDomain == address || info.FIP == address)
            return &info;
    return nullptr;
}

GateConnection::GateConnection(Globals &globals, const ServerWhitelist &whitelist, GateHost &host,
                               const Deployment &deployment, int connectTimeoutMs)
    : m_globals(globals), m_whitelist(whitelist), m_host(host), m_deployment(deployment),
      m_coder(CreateMessageCoder(deployment))
{
    // A failure is only logged. The connection still works, but every challenge is then left
    // unanswered.
    try {
        m_phrases = ChallengePassPhrases::From(deployment);
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("gate challenge pass phrases: %1").arg(e.message()));
    }
    // The timer bounds only the connect phase; onConnected, onDisconnected and onError all stop
    // it.
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(connectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // An attempt nobody answers ends like a timed-out connection.
        m_socket.abort();
        onError(QAbstractSocket::SocketTimeoutError);
    });
    connect(&m_socket, &QTcpSocket::connected, this, &GateConnection::onConnected);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        // m_closing is set while closeSocket aborts, so the socket's own signals from that abort
        // are dropped and closeSocket reports the disconnection itself.
        if (!m_closing)
            onDisconnected();
    });
    connect(&m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (!m_closing)
            onError(error);
    });
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { ReceiveData(m_socket.readAll()); });
}

GateConnection::~GateConnection()
{
    // Detaching the signals first keeps the abort below from calling handlers on an object that is
    // being destroyed.
    m_socket.disconnect(this);
    m_socket.abort();
}

void GateConnection::closeSocket()
{
    m_connectTimer.stop();
    // Both states are read before the abort, because the abort leaves the socket unconnected.
    const bool active = m_socket.state() != QAbstractSocket::UnconnectedState;
    const bool wasConnected = m_socket.state() == QAbstractSocket::ConnectedState;
    m_closing = true;
    m_socket.abort();
    m_closing = false;
    // Closing an open or opening socket reports the disconnection, as the gate's own close would.
    if (active) {
        // Setting FConnected lets onDisconnected choose the lost-connection message only when the
        // socket had actually connected, not when it was merely connecting.
        FConnected = wasConnected;
        onDisconnected();
    }
}

void GateConnection::Close()
{
    // A pick still waiting for the public IP sees the count change and gives up.
    ++m_pick;
    closeSocket();
}

void GateConnection::open(const QString &address, int port)
{
    closeSocket();
    // Every open starts a fresh exchange. Resetting FNeedTokenID makes the next frame count as the
    // challenge, and both buffers drop leftovers from the previous connection.
    FTryConnecting = true;
    FConnected = false;
    FNeedTokenID = true;
    FBufferStr.clear();
    m_challengeBuffer.clear();
    m_host.Print(mtWaringin, QStringLiteral("正在连接服务器"));
    // The timer starts before connectToHost, so an attempt that never gets an answer ends in
    // onError after connectTimeoutMs.
    m_connectTimer.start();
    m_socket.connectToHost(address, quint16(port));
}

void GateConnection::recordServerId(const QString &srvid)
{
    // A server id that is not a number (the local test servers have none) counts as 0.
    m_globals.g_nServerId = StrToInt(srvid).value_or(0);
}

void GateConnection::ConnectServer(TServerItem *item)
{
    if (item == nullptr)
        return;
    WriteLog(QStringLiteral("TreeMouseDown 2 "));
    m_host.EnableActionButtons();
    WriteLog(QStringLiteral("TreeMouseDown 3 "));
    WriteLog(QStringLiteral("TreeMouseDown 4 "));
    if (item->Host.isEmpty() || item->Port <= 0) {
        m_host.Print(mtWaringin, QStringLiteral("请选择服务器..."));
        return;
    }
    // The count is taken before the possible wait for the public IP, so it can be compared once
    // the wait is over.
    const quint64 pick = ++m_pick;
    // Closing here reports the end of the old connection through onDisconnected before the new one
    // starts.
    if (FTryConnecting || FConnected)
        closeSocket();
    // The maintenance test may wait for the public IP while events run; everything after it
    // works on these copies, since the item may be gone by then.
    const QString host = item->Host;
    const int port = item->Port;
    const QString srvid = item->Srvid;
    const bool maintenance = item->State == 4;
    // Resolved addresses are cached by host for the whole run. A name is resolved only the first
    // time it is picked, and its port is stored only when the entry is created.
    TServerConnectInfo *entry = m_cache.GetServer(host);
    m_globals.g_LinkServerNode.gSrvid = srvid;
    if (entry == nullptr) {
        entry = &m_cache.AddDomain(host);
        entry->FPort = port;
    }
    if (entry->FIP.isEmpty()) {
        WriteLog(QStringLiteral("开始解析服务器IP %1").arg(host));
        entry->FIP = ResolveHostName(host);
        entry->FConnect = true;
        entry->FLastConnect = QDateTime::currentMSecsSinceEpoch();
        WriteLog(QStringLiteral("成功解析服务器IP %1").arg(entry->FIP));
    }
    const QString address = entry->FIP;
    WriteLog(QStringLiteral("TreeMouseDown 9 %1").arg(host));
    WriteLog(QStringLiteral("TreeMouseDown 12 "));

    item->Active = true;
    m_globals.g_sServerName = item->DisplayName;
    m_globals.g_sServerKey = item->Key;
    // The item's key, converted from the ANSI code page, may replace the coder's pass word; an
    // empty or undecipherable key keeps the current one.
    ApplyServerKey(*m_coder, AnsiCodec::toUnicode(item->Key), m_deployment);
    m_globals.g_sServerIP = address;
    m_globals.g_nServerPort = port;
    m_globals.g_sEnvSrvName = m_globals.g_sServerName;
    m_globals.g_sResHost = item->ResHost;
    m_globals.g_nResPort = item->ResPort;

    // A server in state 4 is opened only from a public IP on the whitelist; from any other IP the
    // maintenance notice is printed and no connection is made.
    if (maintenance) {
        const QString publicIp = m_host.PublicIp();
        // A pick made while waiting replaced this one.
        if (pick != m_pick)
            return;
        if (!m_whitelist.contains(publicIp)) {
            m_host.Print(mtWaringin, QStringLiteral("游戏服务器正在维护中..."));
            return;
        }
    }
    WriteLog(QStringLiteral("开始连接服务器 %1:%2").arg(address).arg(port));
    WriteLog(QStringLiteral("正在连接服务器 %1:%2").arg(address).arg(port));
    open(address, port);
    recordServerId(srvid);
    WriteLog(QStringLiteral("TreeMouseDown SrvID=%1").arg(m_globals.g_nServerId));
}

void GateConnection::ConnectCombo(TServerItem *item)
{
    // The same checks done in one step; unlike the tree path, this path has no cache and no
    // maintenance test.
    if (item == nullptr || item->Host.isEmpty() || item->Port <= 0) {
        m_host.Print(mtWaringin, QStringLiteral("请选择服务器..."));
        return;
    }
    ++m_pick;
    // Only a pending attempt is closed here; an established connection is closed by open itself.
    if (FTryConnecting)
        closeSocket();
    // An IPv4 literal is used as it is; any other host is resolved again on every pick.
    const QString address = IsIPv4Address(item->Host) ? item->Host : ResolveHostName(item->Host);
    item->Active = true;
    m_globals.g_sServerName = item->DisplayName;
    m_globals.g_sServerKey = item->Key;
    ApplyServerKey(*m_coder, AnsiCodec::toUnicode(item->Key), m_deployment);
    m_globals.g_sServerIP = address;
    m_globals.g_nServerPort = item->Port;
    open(address, item->Port);
    recordServerId(item->Srvid);
    m_globals.g_sEnvSrvName = m_globals.g_sServerName;
    WriteLog(QStringLiteral("ServerComboboxChange %1").arg(m_globals.g_nServerId));
}

void GateConnection::onConnected()
{
    m_connectTimer.stop();
    FConnected = true;
    FTryConnecting = false;
    m_host.Print(mtNormal, QStringLiteral("服务器状态良好"));
    // The action buttons come back only once the files are ready.
    if (m_globals.g_bFilesReady)
        m_host.EnableActionButtons();
}

void GateConnection::onDisconnected()
{
    m_connectTimer.stop();
    // The message depends on whether the connection had been established or had only been
    // attempted.
    m_host.Print(mtError, FConnected ? QStringLiteral("服务器连接断开") : QStringLiteral("服务器已关闭"));
    FConnected = false;
    FTryConnecting = false;
    // The next connection must again begin with the challenge.
    FNeedTokenID = true;
    m_host.EnableActionButtons();
}

void GateConnection::onError(QAbstractSocket::SocketError error)
{
    // A gate that closes shows as a disconnection; the disconnect handler reports it.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    m_connectTimer.stop();
    FTryConnecting = false;
    // Refused, timed-out, unresolved and network failures print the cannot-connect notice.
    // OperationError prints nothing, and any other error prints the general fault notice.
    if (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::SocketTimeoutError
        || error == QAbstractSocket::HostNotFoundError || error == QAbstractSocket::NetworkError)
        m_host.Print(mtError, QStringLiteral("无法连接服务器"));
    else if (error != QAbstractSocket::OperationError)
        m_host.Print(mtError, QStringLiteral("服务器连接异常"));
    m_host.EnableActionButtons();
}

void GateConnection::SendGateFrame(const QByteArray &payload)
{
    // Unless the socket is connected, the frame is dropped silently and FCode stays as it is.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    m_socket.write('#' + QByteArray::number(FCode) + payload + '!');
    // FCode starts at 0, so the first frame sent carries 0. After that it runs from 1 to 9 and
    // then wraps back to 1.
    FCode = FCode >= 9 ? 1 : FCode + 1;
}

void GateConnection::answerChallenge(const QByteArray &frame)
{
    try {
        // Without pass phrases the challenge is logged and skipped. FNeedTokenID then stays true,
        // so later data keeps being read as a challenge.
        if (!m_phrases)
            throw ZelError(QStringLiteral("no challenge pass phrases"));
        SendGateFrame(AnswerGateChallenge(frame, *m_phrases));
        // Cleared only when an answer was built; a failed answer leaves the connection still
        // waiting for a challenge.
        FNeedTokenID = false;
        Q_EMIT challengeAnswered();
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("gate challenge not answered: %1").arg(e.message()));
    }
}

void GateConnection::ReceiveData(const QByteArray &data)
{
    QByteArray rest = data;
    if (FNeedTokenID) {
        // The challenge is the first frame; what follows it in the same read is ordinary frames.
        m_challengeBuffer += rest;
        const qsizetype end = m_challengeBuffer.indexOf('!');
        if (end < 0) {
            // A challenge that grows past kMaxBuffer without an end mark is discarded, and
            // collection starts over.
            if (m_challengeBuffer.size() > kMaxBuffer)
                m_challengeBuffer.clear();
            return;
        }
        // The frame runs from the last '#' before the end mark, or from 0 when there is no '#'.
        // Example: "xx#ab!#1cd!" gives the frame "#ab!" and the rest "#1cd!".
        const qsizetype start = std::max<qsizetype>(0, m_challengeBuffer.lastIndexOf('#', end));
        const QByteArray frame = m_challengeBuffer.mid(start, end - start + 1);
        rest = m_challengeBuffer.mid(end + 1);
        m_challengeBuffer.clear();
        answerChallenge(frame);
        // If the answer failed, the rest of the data is dropped as well, since FNeedTokenID is
        // still true.
        if (FNeedTokenID || rest.isEmpty())
            return;
    }
    FBufferStr += rest;
    // The size limit applies only while no end mark is present; a large buffer that holds a '!' is
    // still parsed.
    if (FBufferStr.size() > kMaxBuffer && !FBufferStr.contains('!')) {
        WriteLog(QStringLiteral("gate sent %1 bytes without a frame end; dropped").arg(FBufferStr.size()));
        FBufferStr.clear();
        return;
    }
    // Each pass removes one frame. An empty body with no further '!' stops the loop and leaves the
    // partial frame for the next read.
    while (FBufferStr.size() >= 2 && FBufferStr.contains('!')) {
        QByteArray body;
        QByteArray remainder;
        ExtractFrame(FBufferStr, body, remainder);
        FBufferStr = remainder;
        if (!body.isEmpty())
            HandleGateMessage(body);
        else if (!FBufferStr.contains('!'))
            break;
    }
}

void GateConnection::ExtractFrame(const QByteArray &buffer, QByteArray &body, QByteArray &remainder)
{
    // Both outputs are cleared first, so every early return leaves them empty.
    body.clear();
    remainder.clear();
    if (buffer.isEmpty())
        return;
    QByteArray rest;
    // Text before the first '#' is dropped. Example: "ab#12X!#3" gives the body "12X" and the
    // remainder "#3". With no '#' at all, both outputs stay empty and the caller's buffer is
    // emptied.
    if (buffer.startsWith('#'))
        rest = buffer.mid(1);
    else if (const qsizetype hash = buffer.indexOf('#'); hash >= 0)
        rest = buffer.mid(hash + 1);
    else
        return;
    const qsizetype bang = rest.indexOf('!');
    if (bang >= 0) {
        body = rest.left(bang);
        remainder = rest.mid(bang + 1);
    } else {
        // No end mark yet: the opened frame is kept whole to wait for more data.
        remainder = '#' + rest;
    }
}

void GateConnection::HandleGateMessage(const QByteArray &body)
{
    // Bodies that start with '+' and bodies under 44 characters are skipped; 44 characters are the
    // six-bit text of the 32 enciphered bytes.
    if (body.startsWith('+') || body.size() < 44)
        return;
    // Only the first 44 characters are decoded; anything after them is ignored.
    const TDefaultMessage m = m_coder->DecodeMessage(body.left(44));
    const QString caption = QStringLiteral("提示信息");
    // Idents 504 to 509 are the success and failure replies of the three account forms, and Recog
    // picks the failure text. Any other ident is ignored.
    switch (m.Ident) {
    case 504:
        m_host.ShowMessage(caption,
                           QStringLiteral("您的帐号创建成功。\r请妥善保管您的帐号和密码，\r并且不要因任何原因"
                                          "把帐号和密码告诉任何其他人。"),
                           false);
        m_host.CloseForm(GateForm::NewAccount);
        break;
    case 505: {
        QString text;
        switch (m.Recog) {
        case -2:
            text = QStringLiteral("此帐号名被禁止使用！");
            break;
        case 0:
            // FNewAccount supplies the account name the gate refused.
            text =
                QStringLiteral("帐号 \"%1\" 已被其他的玩家使用了。\r请选择其它帐号名注册。").arg(FNewAccount);
            break;
        case 1:
            text = QStringLiteral("验证码输入错误，请重新输入！！！");
            break;
        default:
            text = QStringLiteral("帐号创建失败，请确认帐号是否包括空格、及非法字符！Code: %1").arg(m.Recog);
        }
        m_host.ShowMessage(caption, text, false);
        m_host.EnableFormSubmit(GateForm::NewAccount);
        break;
    }
    case 506:
        m_host.CloseForm(GateForm::ChangePassword);
        m_host.ShowMessage(caption, QStringLiteral("密码修改成功。"), false);
        break;
    case 507: {
        m_host.EnableFormSubmit(GateForm::ChangePassword);
        // Any Recog other than -2, -1 or 0 gets the last text.
        const QString text = m.Recog == -2   ? QStringLiteral("此帐号被锁定！")
                             : m.Recog == -1 ? QStringLiteral("输入的原始密码不正确！")
                             : m.Recog == 0  ? QStringLiteral("输入的帐号不存在！！！")
                                             : QStringLiteral("输入的新密码长度小于四位！");
        m_host.ShowMessage(caption, text, false);
        break;
    }
    case 508:
        m_host.CloseForm(GateForm::PasswordRecovery);
        m_host.ShowMessage(caption, QStringLiteral("密码找回成功。"), false);
        break;
    case 509: {
        m_host.EnableFormSubmit(GateForm::PasswordRecovery);
        const QString text = m.Recog == -3 ? QStringLiteral("答案输入不正确！！！")
                             : m.Recog == -2
                                 ? QStringLiteral("此帐号被锁定！！！\r请稍候三分钟再重新执行此操作。")
                             : m.Recog == -1 ? QStringLiteral("问题答案不正确！！！")
                             : m.Recog == 0  ? QStringLiteral("输入的帐号不存在！！！")
                                             : QStringLiteral("未知错误！");
        // Only this reply shows the error icon.
        m_host.ShowMessage(caption, text, true);
        break;
    }
    default:
        break;
    }
}

} // namespace zel
