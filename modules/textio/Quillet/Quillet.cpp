#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "Corvane.h"
#include "DeliveryThread.h"
#include "Descriptor.h"
#include "EscapeCopy.h"
#include "Say.h"
#include "TextNumbers.h"

// Quillet is a TCP text server: it listens on a port (4711 unless set),
// accepts any number of clients and writes each text on its input "data",
// between a prefix and a suffix, to every connected client. What clients
// send is read and dropped; it only shows when a client has gone.
//
// Threads: the flow thread sets the inputs, resets and destroys the module;
// texts may also come from another module's thread. The server thread
// accepts and drops clients. `lock` guards the client list, prefix, suffix
// and the wake pipe's write end; the read end and the listener are the
// server thread's while it runs. Exactly one server thread runs at a time,
// and it is stopped and joined at every port change and at destruction.
class Quillet : public Corvane {
public:
    explicit Quillet(std::string& instanceName);
    // Stops and joins the server, then closes the clients.
    ~Quillet() override;

    // Starts a server thread on the current port in place of a running one;
    // returns once it listens or has given up.
    void Init() override;
    // Closes and forgets every client; the server keeps listening.
    void Reset() override;

    // Server loop, on the server thread.
    void Listen();
    // Writes prefix, text and suffix to every client; a client whose write
    // fails, is cut short or stalls longer than the send time-out is removed.
    void sendData(void* value);
    // Store the escape copy of the value (\n and \t are understood).
    void setPrefix(void* value);
    void setSuffix(void* value);
    // Takes an int: drops the clients and serves on the new port.
    void setPort(void* value);

    std::string prefix;
    std::string suffix;
    int port;
    // The client list owns these descriptors: acceptClient hands each one
    // over from its vorn::Descriptor, and dropClient takes it back into one
    // that closes it.
    std::vector<int> clients;
    // The server thread's listening socket, which that thread owns; 0 while
    // none is open.
    int listener;

private:
    // Empty when the server cannot listen.
    vorn::Descriptor openListener();
    void serve();
    void acceptClient();
    void readClient(int fd);
    // False once the wake pipe's write end has been closed.
    bool drainWake();
    // Waits a moment, or less when the server is woken.
    void pauseAfterFailure();
    // Makes the server thread re-read the client list; `lock` held.
    void wakeServer();
    // Closes one client and takes it off the list; `lock` held.
    void dropClient(size_t index);
    void stopServer();

    std::mutex lock;
    vorn::DeliveryThread server;
    // A byte in the wake pipe makes the server re-read the client list;
    // closing the write end stops it.
    vorn::Pipe wake;
    std::promise<void> started;
};

namespace {

// A client that takes nothing of a text for this long is removed, so a
// stalled reader cannot hold the flow.
const int kSendTimeoutSeconds = 2;
// After a failed accept the server waits this long before it tries again.
const int kAcceptRetryMillis = 100;

void* run_server(void* module) {
    static_cast<Quillet*>(module)->Listen();
    return nullptr;
}

}  // namespace

Quillet::Quillet(std::string& instanceName)
    : Corvane(nullptr, "NoName"), suffix("\n"), port(4711), listener(0) {
    name = instanceName;
    description = "TCP/IP server for distributing the input string to connected clients";
    inputs.push_back(Corvane::Input("data", CORVANE_HANDLER(&Quillet::sendData), vorn_cstring,
                                    "To be sent to clients"));
    inputs.push_back(Corvane::Input("prefix", CORVANE_HANDLER(&Quillet::setPrefix), vorn_cstring,
                                    "e.g. \"Interesting number: \""));
    inputs.push_back(Corvane::Input("suffix", CORVANE_HANDLER(&Quillet::setSuffix), vorn_cstring, "e.g. \"\\n\""));
    inputs.push_back(Corvane::Input("port", CORVANE_HANDLER(&Quillet::setPort), vorn_int, "TCP/IP port to listen on"));
    vorn::say(name + " instantiated");
}

Quillet::~Quillet() {
    stopServer();
    Reset();
    vorn::say(name + " deleted.");
}

void Quillet::Init() {
    stopServer();
    // Neither end waits: a full pipe already holds a wake-up, and the server
    // reads it empty.
    vorn::Pipe opened;
    if (!vorn::openPipe(opened, vorn::PipeEnds::anywhere) || !vorn::setNonBlocking(opened.readEnd) ||
        !vorn::setNonBlocking(opened.writeEnd)) {
        vorn::say(name + ": Could not open socket");
        return;
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        wake = std::move(opened);
    }
    started = std::promise<void>();
    std::future<void> listening = started.get_future();
    if (server.start([this] { run_server(this); }) != 0) {
        stopServer();
        vorn::say(name + ": Could not start the server thread");
        return;
    }
    listening.wait();
}

void Quillet::Reset() {
    std::lock_guard<std::mutex> guard(lock);
    while (!clients.empty()) dropClient(clients.size() - 1);
    wakeServer();
}

void Quillet::setPort(void* value) {
    if (value == nullptr) return;
    port = *static_cast<int*>(value);
    Reset();
    Init();
}

void Quillet::setPrefix(void* value) {
    std::string text = vorn::escapeCopy(static_cast<const char*>(value));
    std::lock_guard<std::mutex> guard(lock);
    prefix = text;
}

void Quillet::setSuffix(void* value) {
    std::string text = vorn::escapeCopy(static_cast<const char*>(value));
    std::lock_guard<std::mutex> guard(lock);
    suffix = text;
}

void Quillet::sendData(void* value) {
    std::lock_guard<std::mutex> guard(lock);
    if (clients.empty()) return;
    const std::string text = prefix + (value != nullptr ? static_cast<const char*>(value) : "") + suffix;
    bool removed = false;
    for (size_t k = 0; k < clients.size();) {
        int fd = clients[k];
        ssize_t sent;
        do {
            sent = send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        // A short write is not continued: the client lost part of the text.
        if (sent == static_cast<ssize_t>(text.size())) {
            ++k;
            continue;
        }
        dropClient(k);
        vorn::say(name + ": Client " + vorn::toText(fd) + " removed");
        removed = true;
    }
    if (removed) wakeServer();
}

void Quillet::Listen() {
    vorn::Descriptor listening = openListener();
    started.set_value();
    if (!listening) return;
    serve();
    listening.reset();
    listener = 0;
    vorn::say(name + ": Server stopped");
}

vorn::Descriptor Quillet::openListener() {
    vorn::Descriptor listening(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listening) {
        vorn::say(name + ": Could not open socket");
        return listening;
    }
    int reuse = 1;
    setsockopt(listening.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Port 0 would listen on a port that nobody is told; with SO_REUSEADDR
    // a port taken by another listener fails only at listen.
    bool valid = port >= 1 && port <= 65535;
    if (!valid || bind(listening.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listening.get(), 5) != 0) {
        listening.reset();
        vorn::say(name + ": Could not bind socket to port " + vorn::toText(port));
        return listening;
    }
    listener = listening.get();
    vorn::say(name + ": " + "Server listening on port " + vorn::toText(port));
    return listening;
}

void Quillet::serve() {
    std::vector<pollfd> waiting;
    for (;;) {
        waiting.assign({{wake.readEnd.get(), POLLIN, 0}, {listener, POLLIN, 0}});
        {
            std::lock_guard<std::mutex> guard(lock);
            std::vector<int> ordered = clients;
            std::sort(ordered.begin(), ordered.end());
            for (int fd : ordered) waiting.push_back({fd, POLLIN, 0});
        }
        if (poll(waiting.data(), waiting.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waiting[0].revents != 0) {
            if (!drainWake()) return;
            continue;
        }
        if (waiting[1].revents != 0) {
            acceptClient();
            continue;
        }
        for (size_t i = 2; i < waiting.size(); ++i)
            if (waiting[i].revents != 0) readClient(waiting[i].fd);
    }
}

void Quillet::acceptClient() {
    vorn::Descriptor client(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) {
        vorn::say(name + ": Could not accept connection");
        // Without a pause a lasting failure (no descriptors left) would spin.
        pauseAfterFailure();
        return;
    }
    timeval limit = {kSendTimeoutSeconds, 0};
    setsockopt(client.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::lock_guard<std::mutex> guard(lock);
    clients.push_back(client.get());
    const int fd = client.release();
    vorn::say(name + ": New connection " + vorn::toText(fd) + " accepted");
}

void Quillet::readClient(int fd) {
    std::lock_guard<std::mutex> guard(lock);
    // The flow thread may have removed it since the wait.
    std::vector<int>::iterator found = std::find(clients.begin(), clients.end(), fd);
    if (found == clients.end()) return;
    char discarded[100];
    ssize_t count = recv(fd, discarded, sizeof discarded, MSG_DONTWAIT);
    if (count > 0 || (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) return;
    dropClient(static_cast<size_t>(found - clients.begin()));
    vorn::say(name + ": Connection " + vorn::toText(fd) + " closed");
}

bool Quillet::drainWake() {
    char bytes[64];
    for (;;) {
        ssize_t count = read(wake.readEnd.get(), bytes, sizeof bytes);
        if (count > 0) continue;
        if (count < 0 && errno == EINTR) continue;
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void Quillet::pauseAfterFailure() {
    pollfd woken = {wake.readEnd.get(), POLLIN, 0};
    poll(&woken, 1, kAcceptRetryMillis);
}

void Quillet::wakeServer() {
    if (!wake.writeEnd) return;
    const char byte = 0;
    // A full pipe already holds a wake-up.
    while (write(wake.writeEnd.get(), &byte, 1) < 0 && errno == EINTR) {
    }
}

void Quillet::dropClient(size_t index) {
    vorn::Descriptor client(clients[index]);
    clients.erase(clients.begin() + static_cast<long>(index));
    shutdown(client.get(), SHUT_RDWR);
}

void Quillet::stopServer() {
    {
        std::lock_guard<std::mutex> guard(lock);
        wake.writeEnd.reset();
    }
    if (server.joinable()) server.join();
    wake.readEnd.reset();
}

CORVANE_MODULE(Quillet)
