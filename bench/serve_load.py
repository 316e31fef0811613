#!/usr/bin/env python3
"""Load on kxctl serve's event stream: many clients for a while against simulated
controllers; every stream must stay open and arrive at the nominal pace.

    python3 bench/serve_load.py --kxctl build/bench/tools/kxctl/kxctl \
        --controllers 8 --clients 20 --seconds 60

Starts `kxctl --sim serve` on a free loopback port, opens the streams as plain HTTP
clients, and measures the interval between consecutive events of each stream. Passes
when no stream was dropped and the intervals' 99th percentile is within --slack times
the nominal push interval (100 ms). With --pace-only (the short run in the test suite,
where the machine may be loaded) it checks instead that every stream saw at least half
the nominal number of events. Prints one JSON line with the figures.
"""
import argparse
import json
import socket
import subprocess
import sys
import threading
import time

NOMINAL_S = 0.100


def start_server(kxctl, controllers):
    args = [kxctl, "--sim", "serve", "--listen", "127.0.0.1:0"]
    if controllers > 1:
        args += ["--count", str(controllers)]
    server = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = server.stdout.readline().strip()
    prefix = "kxctl serve: http://"
    if not line.startswith(prefix):
        server.kill()
        sys.exit(f"kxctl serve did not start: {line} {server.stderr.read()}")
    host, port = line[len(prefix):].rstrip("/").rsplit(":", 1)
    return server, host, int(port)


class Stream(threading.Thread):
    def __init__(self, host, port, seconds, controllers):
        super().__init__(daemon=True)
        self.host, self.port, self.seconds, self.controllers = host, port, seconds, controllers
        self.arrivals = []
        self.dropped = None
        self.bad_events = 0

    def run(self):
        try:
            sock = socket.create_connection((self.host, self.port), timeout=5)
            sock.sendall(f"GET /api/events HTTP/1.1\r\nHost: {self.host}:{self.port}\r\n"
                         "Accept: text/event-stream\r\n\r\n".encode())
            deadline = time.monotonic() + self.seconds
            buffer = b""
            while time.monotonic() < deadline:
                sock.settimeout(max(0.01, min(2.0, deadline - time.monotonic())))
                try:
                    data = sock.recv(65536)
                except socket.timeout:
                    if time.monotonic() < deadline:
                        self.dropped = "no event for 2 s"
                        return
                    break
                if not data:
                    self.dropped = "the server closed the stream"
                    return
                now = time.monotonic()
                buffer += data
                while True:
                    start = buffer.find(b"data: ")
                    end = buffer.find(b"\n\n", start)
                    if start < 0 or end < 0:
                        break
                    event = buffer[start + 6:end]
                    buffer = buffer[end + 2:]
                    try:
                        if len(json.loads(event)["controllers"]) != self.controllers:
                            self.bad_events += 1
                    except ValueError:
                        self.bad_events += 1
                    self.arrivals.append(now)
            sock.close()
        except OSError as error:
            self.dropped = str(error)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(p / 100 * len(ordered)))] if ordered else float("inf")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kxctl", required=True)
    parser.add_argument("--controllers", type=int, default=8)
    parser.add_argument("--clients", type=int, default=20)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--slack", type=float, default=2.0)
    parser.add_argument("--pace-only", action="store_true")
    args = parser.parse_args()

    server, host, port = start_server(args.kxctl, args.controllers)
    try:
        streams = [Stream(host, port, args.seconds, args.controllers) for _ in range(args.clients)]
        for s in streams:
            s.start()
        for s in streams:
            s.join(args.seconds + 10)
    finally:
        server.terminate()
        server.wait(10)

    intervals = [b - a for s in streams for a, b in zip(s.arrivals, s.arrivals[1:])]
    dropped = [s.dropped for s in streams if s.dropped]
    bad = sum(s.bad_events for s in streams)
    fewest = min(len(s.arrivals) for s in streams)
    p50, p99 = percentile(intervals, 50), percentile(intervals, 99)
    print(json.dumps({"controllers": args.controllers, "clients": args.clients, "seconds": args.seconds,
                      "events": sum(len(s.arrivals) for s in streams), "fewest_events": fewest,
                      "dropped": len(dropped), "bad_events": bad,
                      "interval_p50_ms": round(p50 * 1000, 1), "interval_p99_ms": round(p99 * 1000, 1),
                      "interval_max_ms": round(max(intervals, default=0) * 1000, 1)}))
    failures = []
    if dropped:
        failures.append(f"{len(dropped)} streams dropped: {dropped[:3]}")
    if bad:
        failures.append(f"{bad} events without one state per controller")
    if args.pace_only:
        if fewest < args.seconds / NOMINAL_S / 2:
            failures.append(f"a stream saw only {fewest} events in {args.seconds} s")
    elif p99 > args.slack * NOMINAL_S:
        failures.append(f"interval p99 {p99 * 1000:.1f} ms is over {args.slack} x {NOMINAL_S * 1000:.0f} ms")
    for f in failures:
        print("FAIL", f)
    print("serve_load: " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
