#!/usr/bin/env python3
"""A first session with the controller from Python: open the network link, read the
status and a position, and send a small job straight down the link.

    first_job.py ADDRESS [LOCAL_PORT]

LOCAL_PORT binds that local port (0: any free one) instead of the standard 40200."""

import sys

import kxlib


def send_square(link: kxlib.Link) -> None:
    """A 20 mm square at 100 mm per time unit on layer 0."""
    with link.compose() as job:
        job.layer(0, speed=100.0)
        job.polyline([(0.0, 0.0), (20.0, 0.0), (20.0, 20.0), (0.0, 20.0)], closed=True)


def main(argv: list[str]) -> int:
    if len(argv) < 2:
        print(f"usage: {argv[0]} ADDRESS [LOCAL_PORT]", file=sys.stderr)
        return 2
    print(f"kxlib {kxlib.lib_version()}")
    local_port = int(argv[2]) if len(argv) > 2 else None
    try:
        with kxlib.Link.open_network(argv[1], local_port=local_port) as link:
            status = link.machine_status()
            print(f"moving {int(status.moving)}, X at {link.axis_position(1):.3f} mm")
            send_square(link)
            print("job sent")
    except kxlib.KxError as e:
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
