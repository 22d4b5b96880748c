// AcArray: the host's growable array of values, indexed by int.
#pragma once
#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

template <class T> class AcArray
{
public:
    AcArray(int physicalLength = 0, int growLength = 8)
        : m_growLength(growLength > 0 ? growLength : 8)
    {
        if (physicalLength > 0)
            m_data.reserve(static_cast<size_t>(physicalLength));
    }

    T& operator[](int i)
    {
        assert(i >= 0 && i < length());
        return m_data[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const
    {
        assert(i >= 0 && i < length());
        return m_data[static_cast<size_t>(i)];
    }
    T& at(int i) { return (*this)[i]; }
    const T& at(int i) const { return (*this)[i]; }
    T& first() { return (*this)[0]; }
    const T& first() const { return (*this)[0]; }
    T& last() { return (*this)[length() - 1]; }
    const T& last() const { return (*this)[length() - 1]; }

    int length() const { return static_cast<int>(m_data.size()); }
    int logicalLength() const { return length(); }
    int physicalLength() const { return static_cast<int>(m_data.capacity()); }
    int growLength() const { return m_growLength; }
    bool isEmpty() const { return m_data.empty(); }
    T* asArrayPtr() { return m_data.empty() ? nullptr : m_data.data(); }
    const T* asArrayPtr() const { return m_data.empty() ? nullptr : m_data.data(); }

    // Returns the index of the new element.
    int append(const T& value)
    {
        m_data.push_back(value);
        return length() - 1;
    }
    AcArray& append(const AcArray& other)
    {
        if (&other == this)
        {
            std::vector<T> copy(other.m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        }
        else
            m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return *this;
    }
    AcArray& insertAt(int index, const T& value)
    {
        assert(index >= 0 && index <= length());
        m_data.insert(m_data.begin() + index, value);
        return *this;
    }
    AcArray& removeAt(int index)
    {
        assert(index >= 0 && index < length());
        m_data.erase(m_data.begin() + index);
        return *this;
    }
    bool remove(const T& value, int start = 0)
    {
        int i = findFrom(value, start);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    AcArray& removeFirst() { return removeAt(0); }
    AcArray& removeLast() { return removeAt(length() - 1); }
    AcArray& removeAll()
    {
        m_data.clear();
        return *this;
    }
    // Removes the elements from startIndex to endIndex, both included.
    AcArray& removeSubArray(int startIndex, int endIndex)
    {
        assert(startIndex >= 0 && startIndex <= endIndex && endIndex < length());
        m_data.erase(m_data.begin() + startIndex, m_data.begin() + endIndex + 1);
        return *this;
    }

    bool contains(const T& value, int start = 0) const { return findFrom(value, start) >= 0; }
    bool find(const T& value, int& foundAt, int start = 0) const
    {
        int i = findFrom(value, start);
        if (i < 0)
            return false;
        foundAt = i;
        return true;
    }
    int find(const T& value) const { return findFrom(value, 0); }
    int findFrom(const T& value, int start) const
    {
        for (int i = std::max(start, 0); i < length(); ++i)
            if (m_data[static_cast<size_t>(i)] == value)
                return i;
        return -1;
    }

    AcArray& setLogicalLength(int n)
    {
        m_data.resize(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    AcArray& setPhysicalLength(int n)
    {
        if (n < length())
            m_data.resize(static_cast<size_t>(std::max(n, 0)));
        m_data.reserve(static_cast<size_t>(std::max(n, 0)));
        return *this;
    }
    AcArray& setGrowLength(int n)
    {
        if (n > 0)
            m_growLength = n;
        return *this;
    }
    AcArray& setAll(const T& value)
    {
        std::fill(m_data.begin(), m_data.end(), value);
        return *this;
    }
    AcArray& reverse()
    {
        std::reverse(m_data.begin(), m_data.end());
        return *this;
    }
    AcArray& swap(int i1, int i2)
    {
        std::swap((*this)[i1], (*this)[i2]);
        return *this;
    }

    bool operator==(const AcArray& other) const { return m_data == other.m_data; }
    bool operator!=(const AcArray& other) const { return !(*this == other); }

    // Range-for support.
    typename std::vector<T>::iterator begin() { return m_data.begin(); }
    typename std::vector<T>::iterator end() { return m_data.end(); }
    typename std::vector<T>::const_iterator begin() const { return m_data.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_data.end(); }

private:
    std::vector<T> m_data;
    int m_growLength;
};

typedef AcArray<double> AcGeDoubleArray;
typedef AcArray<int> AcGeIntArray;
typedef AcArray<void*> AcGeVoidPointerArray;
