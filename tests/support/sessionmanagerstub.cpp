// A session manager small enough to script: it speaks XSMP through libSM, as the desktop's own
// would, to the programs started with its SESSION_MANAGER address, and does what it is told on
// standard input, one word a line:
//   logout      asks every client to save before a shutdown (SaveYourself, interaction allowed)
//   checkpoint  asks every client to save with no shutdown
//   cancel      tells every client that the shutdown was cancelled
//   complete    tells every client that the checkpoint is complete
//   die         ends every client's session
// and reports on standard output, one line an event: "registered" (then "client-id ID"),
// "save-done 1" (or 0), "interact-request", "closed", and, whenever a client sets them, its
// restart command ("restart-command" and each argument after a tab) and its restart hint
// ("restart-hint N"). Usage: sessionmanagerstub ADDRESS-FILE
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

std::vector<SmsConn> clients;
volatile std::sig_atomic_t stopRequested = 0;

void report(const char *event)
{
    std::printf("%s\n", event);
    std::fflush(stdout);
}

Status registerClient(SmsConn conn, SmPointer, char *previousId)
{
    char *id = previousId ? previousId : SmsGenerateClientID(conn);
    const Status status = SmsRegisterClientReply(conn, id);
    clients.push_back(conn);
    report("registered");
    std::printf("client-id %s\n", id);
    std::fflush(stdout);
    if (!previousId)
        std::free(id);
    return status;
}

void interactRequest(SmsConn conn, SmPointer, int)
{
    report("interact-request");
    SmsInteract(conn);
}

void interactDone(SmsConn, SmPointer, Bool cancel)
{
    report(cancel ? "interact-done cancel" : "interact-done");
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    report(success ? "save-done 1" : "save-done 0");
}

void closeConnection(SmsConn conn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    clients.erase(std::remove(clients.begin(), clients.end(), conn), clients.end());
    IceConn ice = SmsGetIceConnection(conn);
    SmsCleanUp(conn);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
    report("closed");
}

// The two properties a restart is made of, as the client set them, byte for byte.
void reportProperty(const SmProp &prop)
{
    if (std::strcmp(prop.name, SmRestartCommand) == 0) {
        std::fputs("restart-command", stdout);
        for (int v = 0; v < prop.num_vals; ++v) {
            std::fputc('\t', stdout);
            std::fwrite(prop.vals[v].value, 1, size_t(prop.vals[v].length), stdout);
        }
        std::fputc('\n', stdout);
    } else if (std::strcmp(prop.name, SmRestartStyleHint) == 0 && prop.num_vals == 1 && prop.vals[0].length >= 1) {
        std::printf("restart-hint %d\n", int(*static_cast<unsigned char *>(prop.vals[0].value)));
    }
    std::fflush(stdout);
}

void setProperties(SmsConn, SmPointer, int count, SmProp **props)
{
    for (int i = 0; i < count; ++i) {
        reportProperty(*props[i]);
        SmFreeProperty(props[i]);
    }
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status newClient(SmsConn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask
            | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

// Only the test's own programs reach this address; any host may connect.
Bool anyHost(char *) { return True; }

void runCommand(const std::string &command)
{
    for (SmsConn conn : std::vector<SmsConn>(clients)) {
        if (command == "logout")
            SmsSaveYourself(conn, SmSaveBoth, True, SmInteractStyleAny, False);
        else if (command == "checkpoint")
            SmsSaveYourself(conn, SmSaveBoth, False, SmInteractStyleAny, False);
        else if (command == "cancel")
            SmsShutdownCancelled(conn);
        else if (command == "complete")
            SmsSaveComplete(conn);
        else if (command == "die")
            SmsDie(conn);
        IceFlush(SmsGetIceConnection(conn));
    }
    std::fprintf(stderr, "sessionmanagerstub: %s sent to %zu client(s)\n", command.c_str(), clients.size());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ADDRESS-FILE\n", argv[0]);
        return 2;
    }
    char error[256] = "";
    if (!SmsInitialize("pinlets-test", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int listenCount = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    for (int i = 0; i < listenCount; ++i)
        IceSetHostBasedAuthProc(listeners[i], anyHost);

    struct sigaction action {};
    action.sa_handler = [](int) { stopRequested = 1; };
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // The two signals are let in only while the loop waits in ppoll, so one that comes between
    // the check of stopRequested and the wait still ends the wait.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);

    // Written whole, then renamed, so the test never reads half an address.
    const std::string addressFile = argv[1];
    const std::string partial = addressFile + ".part";
    char *address = IceComposeNetworkIdList(listenCount, listeners);
    if (FILE *out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%s\n", address);
        std::fclose(out);
        std::rename(partial.c_str(), addressFile.c_str());
    }
    std::free(address);

    std::string pendingInput;
    bool inputOpen = true;
    while (!stopRequested) {
        std::vector<pollfd> fds;
        for (int i = 0; i < listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        std::vector<IceConn> connections;
        for (SmsConn conn : clients) {
            connections.push_back(SmsGetIceConnection(conn));
            fds.push_back({IceConnectionNumber(connections.back()), POLLIN, 0});
        }
        if (inputOpen)
            fds.push_back({STDIN_FILENO, POLLIN, 0});
        if (ppoll(fds.data(), fds.size(), nullptr, &waitMask) < 0)
            continue;

        for (int i = 0; i < listenCount; ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            IceAcceptStatus accepted;
            IceConn ice = IceAcceptConnection(listeners[i], &accepted);
            if (!ice || accepted != IceAcceptSuccess)
                continue;
            // The ICE and XSMP handshakes finish here; the client waits for them.
            IceConnectStatus status;
            while ((status = IceConnectionStatus(ice)) == IceConnectPending) {
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError)
                    break;
            }
            if (IceConnectionStatus(ice) != IceConnectAccepted)
                IceCloseConnection(ice);
            else
                while (std::find_if(clients.begin(), clients.end(),
                                    [ice](SmsConn c) { return SmsGetIceConnection(c) == ice; })
                       == clients.end()) {
                    if (IceProcessMessages(ice, nullptr, nullptr) != IceProcessMessagesSuccess)
                        break;
                }
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            if (!(fds[listenCount + i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (IceProcessMessages(connections[i], nullptr, nullptr) != IceProcessMessagesSuccess) {
                auto gone = std::find_if(clients.begin(), clients.end(),
                                         [&](SmsConn c) { return SmsGetIceConnection(c) == connections[i]; });
                if (gone != clients.end()) {
                    SmsCleanUp(*gone);
                    clients.erase(gone);
                    IceSetShutdownNegotiation(connections[i], False);
                    IceCloseConnection(connections[i]);
                    report("closed");
                }
            }
        }
        if (inputOpen && (fds.back().revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got <= 0) {
                inputOpen = false;
                continue;
            }
            pendingInput.append(buffer, size_t(got));
            size_t end;
            while ((end = pendingInput.find('\n')) != std::string::npos) {
                runCommand(pendingInput.substr(0, end));
                pendingInput.erase(0, end + 1);
            }
        }
    }
    IceFreeListenObjs(listenCount, listeners);
    return 0;
}
