"""link.documents against kxsim: sending job files, the view's indexing by number and
name with its ranges, pulling a document back, selecting and deleting."""

import pytest

import kxlib


def open_link(address):
    return kxlib.Link.open_network(address, local_port=0)


def write_job(path, points):
    with kxlib.JobFile.compose(path) as job:
        job.layer(0, speed=80.0)
        job.polyline(points, closed=True)
    return path


def store_two(address, folder):
    """Stores "square" (document 1) and "triangle" (document 2); the job files by name."""
    square = write_job(folder / "square.job", [(0, 0), (10, 0), (10, 10), (0, 10)])
    triangle = write_job(folder / "triangle.job", [(0, 0), (30, 0), (15, 20)])
    with open_link(address) as link:
        link.documents.send(square, "square")
        link.documents.send(triangle, b"triangle")
    return {"square": square, "triangle": triangle}


@pytest.fixture(scope="module")
def catalogue(shared_sim, tmp_path_factory):
    """A controller holding two documents, shared by the tests that only read."""
    return shared_sim, store_two(shared_sim, tmp_path_factory.mktemp("jobs"))


@pytest.fixture
def stored(catalogue):
    address, sent = catalogue
    with open_link(address) as link:
        yield link, sent


def test_sent_documents_are_listed_in_order(stored):
    link, _ = stored
    documents = link.documents
    assert len(documents) == 2
    assert [d.number for d in documents] == [1, 2]
    assert documents.names() == ["square", "triangle"]
    assert documents["triangle"] == documents[2]
    assert "square" in documents and "circle" not in documents
    assert link.document_name(1) == "square"
    with pytest.raises(IndexError):
        link.document_name(0)  # the library alone would answer for document 1


@pytest.mark.parametrize("key,error", [
    (0, IndexError),     # the library would answer for document 1
    (3, IndexError),     # past the last stored document
    (-1, IndexError),
    ("circle", KeyError),
    (b"squar", KeyError),
    (1.0, TypeError),
])
def test_keys_outside_the_catalogue_are_refused(stored, key, error):
    link, _ = stored
    with pytest.raises(error):
        link.documents[key]
    assert link.documents.get(key if error is not TypeError else 0) is None


def test_a_pulled_document_reads_back_as_the_job_that_was_sent(stored, tmp_path):
    link, sent = stored
    pulled = tmp_path / "pulled.job"
    link.documents.pull("triangle", pulled)
    assert kxlib.is_job_file(pulled)
    assert kxlib.read_job(pulled) == kxlib.read_job(sent["triangle"])


def test_select_and_delete(start_sim, tmp_path):
    address = start_sim()
    store_two(address, tmp_path)
    link = open_link(address)
    link.documents.select(2)
    assert link.documents.selected == 2
    link.documents.select("square")
    assert link.documents.selected == 1
    link.documents.delete("square")
    assert link.documents.names() == ["triangle"]
    with pytest.raises(IndexError):
        link.documents.delete(2)
    link.close()


def test_send_reports_progress_and_refuses_what_is_not_a_job(start_sim, tmp_path):
    # Enough lines for several frames.
    big = write_job(tmp_path / "big.job", [(i % 50, (i * 7) % 50) for i in range(600)])
    seen = []
    with open_link(start_sim()) as link:
        link.documents.send(big, "big", progress=lambda sent, total: seen.append((sent, total)))
        assert link.documents.names() == ["big"]
        total = seen[-1][1]
        # From 0 at the start of the attempt, one more for each frame taken.
        assert total > 1 and seen == [(n, total) for n in range(0, total + 1)]
        text = tmp_path / "notes.txt"
        text.write_text("not a job")
        with pytest.raises(kxlib.KxError) as failure:
            link.documents.send(text, "notes")
        assert (failure.value.function, failure.value.status) == ("KX_DownloadJobFile", kxlib.raw.KX_DOWNLOAD_NOT_A_JOB)
        assert failure.value.meaning == kxlib.raw.KX_StatusText(b"KX_DownloadJobFile", 4).decode() != "unknown status"
        assert len(link.documents) == 1


def test_an_exception_in_the_progress_callable_comes_out_after_the_send(start_sim, tmp_path):
    job = write_job(tmp_path / "small.job", [(0, 0), (1, 1)])

    def fail(sent, total):
        raise RuntimeError("stop the bar")

    with open_link(start_sim()) as link:
        with pytest.raises(RuntimeError, match="stop the bar"):
            link.documents.send(job, "small", progress=fail)
        assert link.documents.names() == ["small"]
