// How much the ICMP engine adds to the network's own round trip, and how a
// whole trace compares with the system's traceroute and tracepath.
//
//   1. 127.0.0.1: the engine's time per echo against a bare raw-socket echo
//      loop (send, wait, read, no checks) on the same address.
//   2. A routed lab of namespaces (tests/support/route-lab.sh, rate limits
//      off): our whole trace, run in-process, against `traceroute -I -q 1`
//      and `tracepath -n` on the same path, per run and per hop. Run as root.
#include "os/Icmp.h"
#include "os/Winsock.h"
#include "platform/ListView.h"
#include "tools/EchoService.h"
#include "tools/ModTrace.h"

#include <QApplication>
#include <QProcess>

#include <fcntl.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// The script that builds and removes the routed namespaces. Its path is fixed at build time.
const QString kLab = QStringLiteral(LORVANE_SOURCE_DIR "/tests/support/route-lab.sh");
constexpr const char* kTarget = "10.201.4.2";
// The replies a complete trace lists. Each trace is checked against this count, and per-hop times
// divide by it.
constexpr int kHops = 4;

// Mean microseconds per body call. The loop's own cost is counted in.
double MicrosPerRun(int runs, const std::function<void()>& body)
{
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i)
        body();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

// The median of several rounds, against noise from the rest of the host.
double Median(int rounds, int runs, const std::function<void()>& body)
{
    std::vector<double> results;
    for (int r = 0; r < rounds; ++r)
        results.push_back(MicrosPerRun(runs, body));
    std::sort(results.begin(), results.end());
    // The middle entry after sorting: index 4 of 9 rounds. With an even count it is the upper of
    // the two middle entries.
    return results[results.size() / 2];
}

// Send an echo request and read until an echo reply comes: the kernel's
// round trip with the least user-space work around it.
double BareRawRoundTrip(int rounds, int runs)
{
    // A raw socket needs privilege. Without one, -1 comes back and Loopback prints no overhead.
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return -1;
    // Echo replies only: not our own requests, which loopback shows us too.
    icmp_filter filter {};
    // Each set bit drops the ICMP type of that number, so only type 0, echo reply, stays clear.
    filter.data = ~1U;
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof(filter));
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Type 8, code 0 and identifier 0, then 32 bytes of data: 40 bytes in all.
    unsigned char packet[40] = { 8, 0 };
    std::memset(packet + 8, 'a', 32);
    uint16_t sequence = 0;
    unsigned char buffer[256];
    const double result = Median(rounds, runs, [&] {
        ++sequence;
        packet[6] = static_cast<unsigned char>(sequence >> 8);
        packet[7] = static_cast<unsigned char>(sequence);
        // The checksum bytes are zeroed before summing. The folded ones'-complement sum of all 40
        // bytes is then stored there high byte first.
        packet[2] = packet[3] = 0;
        uint32_t sum = 0;
        for (int i = 0; i < 40; i += 2)
            sum += static_cast<uint32_t>(packet[i] << 8 | packet[i + 1]);
        // Carries above 16 bits are added back in until none remain.
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        packet[2] = static_cast<unsigned char>(~sum >> 8);
        packet[3] = static_cast<unsigned char>(~sum);
        ::sendto(fd, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        for (;;) {
            // Waits up to 2.4 s for data, then keeps reading until an echo reply arrives.
            pollfd pfd { fd, POLLIN, 0 };
            ::poll(&pfd, 1, 2400);
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            // A raw socket hands back the IP header too. Byte 20 is the ICMP type just past a
            // 20-byte header, and 28 bytes cover both headers.
            if (n >= 28 && buffer[20] == 0)
                break;
        }
    });
    ::close(fd);
    return result;
}

double EngineEcho(os::HANDLE handle, const char* to, int ttl, int rounds, int runs)
{
    os::IP_OPTION_INFORMATION options {};
    options.Ttl = static_cast<uint8_t>(ttl);
    const QByteArray data(32, 'a');
    // Aligned so the reply buffer's start can be read as an echo reply structure.
    alignas(os::ICMP_ECHO_REPLY) unsigned char reply[295];
    const uint32_t address = os::inet_addr(to);
    int missed = 0;
    const double result = Median(rounds, runs, [&] {
        // Any call that does not report exactly one reply is counted as missed. The timeout is
        // 2400 ms.
        if (os::IcmpSendEcho(handle, address, data.constData(), 32, &options, reply, sizeof(reply), 2400) != 1)
            ++missed;
    });
    if (missed > 0)
        std::printf("  (%d echoes without an answer)\n", missed);
    return result;
}

bool Run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    // Error output is merged in, so the captured text shows failures as well as results.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(60000);
    if (output != nullptr)
        *output = QString::fromLocal8Bit(process.readAll());
    // True only for a normal exit with code 0.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void Loopback()
{
    std::printf("1. Echo on 127.0.0.1 (32 bytes of data), median of 9 alternating rounds\n");
    const int runs = 20000;
    const os::HANDLE handle = os::IcmpCreateFile();
    if (handle == os::INVALID_HANDLE_VALUE) {
        std::printf("  no ICMP socket may be opened here\n");
        return;
    }
    // Alternating rounds share whatever the host does meanwhile.
    std::vector<double> bare;
    std::vector<double> engine;
    // Each pass runs one round of bare echoes and one of engine echoes, so the 9 figures of each
    // kind are interleaved in time.
    for (int round = 0; round < 9; ++round) {
        bare.push_back(BareRawRoundTrip(1, runs));
        engine.push_back(EngineEcho(handle, "127.0.0.1", 64, 1, runs));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(engine.begin(), engine.end());
    const double bareMedian = bare[bare.size() / 2];
    const double engineMedian = engine[engine.size() / 2];
    std::printf("  bare raw-socket round trip     %8.2f us/echo\n", bareMedian);
    std::printf(
        "  engine, %s socket          %8.2f us/echo\n", os::IcmpHandleUsesRawSocket(handle) ? "raw" : "dgram", engineMedian);
    // Skipped when the bare socket could not be opened, because its -1 would skew the difference.
    if (bareMedian > 0)
        std::printf("  engine overhead                %8.2f us/echo (goal < 15)\n", engineMedian - bareMedian);
    os::IcmpCloseHandle(handle);
}

double PeerRun(const QString& ns, const QStringList& command, int runs, QString* lastOutput)
{
    bool ok = true;
    const double micros = Median(3, runs, [&] {
        // Run is called before ok is tested, so every run executes even after a failure. A single
        // failure turns the result into -1.
        ok = Run(QStringLiteral("ip"), QStringList { "netns", "exec", ns } + command, lastOutput) && ok;
    });
    return ok ? micros : -1;
}

void RoutedLab()
{
    std::printf("\n2. Whole trace through 3 routers to %s (%d hops), rate limits off\n", kTarget, kHops);
    if (::geteuid() != 0) {
        std::printf("  needs root to build the namespaces\n");
        return;
    }
    // The process id goes into the namespace names, so two benchmarks running at once do not
    // clash.
    const QString prefix = QStringLiteral("lvb%1").arg(::getpid());
    if (!Run(kLab, { "up", prefix })) {
        std::printf("  could not build the lab\n");
        // Removes whatever part of the lab was built before the failure.
        Run(kLab, { "down", prefix });
        return;
    }
    const QString client = prefix + "-c";
    // The first range lets no group open ping sockets and the second lets every group open them.
    // The printed socket kind shows which one the engine took in each pass.
    for (const char* groups : { "1 0", "0 2147483647" }) {
        Run(QStringLiteral("ip"),
            { "netns", "exec", client, "sysctl", "-q", "-w", QStringLiteral("net.ipv4.ping_group_range=%1").arg(groups) });
        // The home namespace is kept open so the thread can return to it. setns moves only the
        // calling thread, and sockets opened afterwards belong to the client namespace.
        const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int inside = ::open(("/run/netns/" + client.toStdString()).c_str(), O_RDONLY | O_CLOEXEC);
        if (home < 0 || inside < 0 || ::setns(inside, CLONE_NEWNET) != 0) {
            std::printf("  could not enter the client namespace\n");
            break;
        }
        ::close(inside);
        const os::HANDLE handle = os::IcmpCreateFile();
        const bool raw = os::IcmpHandleUsesRawSocket(handle);
        const double target = EngineEcho(handle, kTarget, 64, 5, 5000);
        os::IcmpCloseHandle(handle);

        tools::SystemEchoService service;
        platform::ListView list;
        list.resize(289, 329);
        // Events are processed between steps so the list widget keeps up with the trace.
        tools::ModTrace trace(list, service, [] { QCoreApplication::processEvents(); });
        bool complete = true;
        const double whole = Median(5, 300, [&] {
            trace.TraceRoute(QString::fromLatin1(kTarget));
            // A pass counts as complete only if every trace listed exactly kHops entries.
            complete = complete && list.ListItems().Count() == kHops;
        });
        ::setns(home, CLONE_NEWNET);
        ::close(home);
        // Per-hop time is the trace time divided by kHops.
        std::printf("  lorvane (%s socket), in-process: %9.1f us/trace %8.1f us/hop%s; echo to the target %.1f us\n",
            raw ? "raw" : "dgram", whole, whole / kHops, complete ? "" : " (INCOMPLETE)", target);
    }

    QString output;
    // output keeps the text of the last of the runs.
    const double traceroute = PeerRun(client, { "traceroute", "-n", "-I", "-q", "1", kTarget }, 50, &output);
    std::printf("  traceroute -I -q 1, per run:    %9.1f us/trace %8.1f us/hop\n", traceroute, traceroute / kHops);
    std::printf("%s", qPrintable(output));
    const double tracepath = PeerRun(client, { "tracepath", "-n", kTarget }, 50, &output);
    std::printf("  tracepath -n, per run:          %9.1f us/trace %8.1f us/hop\n", tracepath, tracepath / kHops);
    std::printf("%s", qPrintable(output));
    // The cost of starting any program in the namespace, to be weighed against the per-run times
    // of the system tools.
    const double nothing = PeerRun(client, { "true" }, 50, nullptr);
    std::printf("  (starting a program in the namespace alone: %.1f us)\n", nothing);
    std::fflush(stdout);
    // Removes the namespaces once the system tools have run.
    Run(kLab, { "down", prefix });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A full application object is needed because the trace writes into a list widget.
    QApplication application(argc, argv);
    // The loopback comparison runs first; the routed lab follows and skips itself without root.
    Loopback();
    RoutedLab();
    return 0;
}
